#include "sys/controls.hpp"

#include <utf8proc.h>

namespace sys {

std::string WithoutControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  std::size_t at = 0;
  while (at < text.size()) {
    utf8proc_int32_t cp;
    utf8proc_ssize_t n = utf8proc_iterate(bytes + at, static_cast<utf8proc_ssize_t>(text.size() - at), &cp);
    if (n <= 0) {
      // An invalid byte stays, unless a removal has just put it after a lone 0xC2: the two
      // would make a C1 control the input never held, so the 0xC2 goes with it.
      unsigned char byte = static_cast<unsigned char>(text[at++]);
      if (byte >= 0x80 && byte <= 0x9F && !out.empty() && static_cast<unsigned char>(out.back()) == 0xC2) {
        out.pop_back();
      } else {
        out += static_cast<char>(byte);
      }
      continue;
    }
    bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
    if (!control) out.append(text.substr(at, static_cast<std::size_t>(n)));
    at += static_cast<std::size_t>(n);
  }
  return out;
}

}  // namespace sys
