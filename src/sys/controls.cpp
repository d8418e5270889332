/*
 * Decodes the text one character at a time, copying what may be shown and replacing undecodable
 * bytes.
 */
#include "sys/controls.hpp"

#include "sys/text.hpp"

namespace sys {

std::string WithoutControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    char32_t cp;
    std::size_t n = static_cast<std::size_t>(DecodeUtf8(text, cp));
    if (cp == static_cast<char32_t>(-1)) {
      AppendUtf8(out, 0xFFFD);
    } else if (cp >= 0x20 && (cp < 0x7F || cp > 0x9F)) {
      out.append(text.substr(0, n));
    }
    // Dropped characters are consumed too, or the loop would never end.
    text.remove_prefix(n);
  }
  return out;
}

}  // namespace sys
