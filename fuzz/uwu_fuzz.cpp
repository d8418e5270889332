// The uwu transform on any message.

#include <algorithm>
#include <string>

#include "fuzz_support.hpp"
#include "sys/text.hpp"
#include "utils/uwu.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzzsupport::Require;
  std::string_view message = fuzzsupport::AsText(data, size);
  std::string out = utils::uwuify(message);

  Require(std::count(out.begin(), out.end(), ' ') == std::count(message.begin(), message.end(), ' '),
          "blanks are kept exactly, and no word gains one");
  // Lower-casing replaces invalid bytes, and the swaps only touch ASCII letters.
  std::string_view rest = out;
  while (!rest.empty()) {
    char32_t codePoint;
    int length = sys::DecodeUtf8(rest, codePoint);
    Require(codePoint != static_cast<char32_t>(-1), "the result is valid UTF-8");
    rest.remove_prefix(static_cast<std::size_t>(length));
  }
  // Every word is lower-cased; the only capitals are those of an inserted "OwO" or "UwU".
  for (char c : out) {
    Require(c < 'A' || c > 'Z' || c == 'O' || c == 'U', "no capital survives but O and U");
  }
  return 0;
}
