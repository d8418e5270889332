// Control-character removal on any bytes: what is left is valid UTF-8 that drives no terminal,
// alone or joined to another result, and nothing else is lost.

#include <algorithm>
#include <string>

#include <utf8proc.h>

#include "fuzz_support.hpp"
#include "sys/controls.hpp"

namespace {

// True when `text` is valid UTF-8 holding no C0, DEL or C1 code point.
bool IsCleanUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    utf8proc_int32_t cp;
    utf8proc_ssize_t n = utf8proc_iterate(bytes + i, static_cast<utf8proc_ssize_t>(text.size() - i), &cp);
    if (n <= 0 || cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return false;
    i += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzzsupport::Require;
  std::string_view text = fuzzsupport::AsText(data, size);
  std::string out = sys::WithoutControls(text);

  Require(out.size() <= 3 * text.size(), "each byte gives at most one U+FFFD");
  Require(IsCleanUtf8(out), "valid UTF-8 without control characters");
  Require(sys::WithoutControls(out) == out, "a second removal changes nothing");
  // Two results side by side, cut anywhere in the input, form no control either.
  std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
  Require(IsCleanUtf8(sys::WithoutControls(text.substr(0, cut)) + sys::WithoutControls(text.substr(cut))),
          "no join of two results is a control");
  // Valid text without a byte below 0x20, DEL or C1 has nothing to remove.
  if (IsCleanUtf8(text)) Require(out == text, "text without controls is kept whole");
  return 0;
}
