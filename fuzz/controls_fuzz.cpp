// Control-character removal on any bytes: nothing that drives a terminal is left, and
// nothing else is lost.

#include <algorithm>
#include <string>

#include <utf8proc.h>

#include "fuzz_support.hpp"
#include "sys/controls.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzzsupport::Require;
  std::string_view text = fuzzsupport::AsText(data, size);
  std::string out = sys::WithoutControls(text);

  Require(out.size() <= text.size(), "removal never adds bytes");
  Require(sys::WithoutControls(out) == out, "a second removal changes nothing");
  // What is left is the input with some pieces taken out, in order.
  std::size_t at = 0;
  for (char c : out) {
    at = text.find(c, at);
    Require(at != std::string_view::npos, "the output is a subsequence of the input");
    ++at;
  }
  // No C0, DEL or C1 code point is left anywhere.
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(out.data());
  for (std::size_t i = 0; i < out.size();) {
    utf8proc_int32_t cp;
    utf8proc_ssize_t n = utf8proc_iterate(bytes + i, static_cast<utf8proc_ssize_t>(out.size() - i), &cp);
    if (n <= 0) {
      ++i;
      continue;
    }
    Require(!(cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)), "no control character is left");
    i += static_cast<std::size_t>(n);
  }
  // Text without a byte below 0x20, DEL or 0xC2 has nothing to remove.
  if (text.find_first_of(std::string_view("\x7f\xc2", 2)) == std::string_view::npos &&
      std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
    Require(out == text, "text without controls is kept whole");
  }
  return 0;
}
