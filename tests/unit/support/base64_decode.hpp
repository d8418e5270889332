#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace testsupport {

// The bytes of a base64 text (standard alphabet, "=" padding, no line breaks), decoded
// independently of the program's encoder. Strict: nullopt for a length that is no multiple
// of 4, a character outside the alphabet, more than two "=", a character after "=", or "="
// in any group but the last (as happens when pieces padded on their own are joined).
inline std::optional<std::string> DecodeBase64(std::string_view text) {
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    unsigned group = 0;
    int pad = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      char c = text[i + k];
      if (c == '=') {
        ++pad;
        group <<= 6;
        continue;
      }
      std::size_t value = alphabet.find(c);
      if (pad > 0 || value == std::string_view::npos) return std::nullopt;
      group = (group << 6) | static_cast<unsigned>(value);
    }
    if (pad > 2 || (pad > 0 && i + 4 != text.size())) return std::nullopt;
    out += static_cast<char>(group >> 16);
    if (pad < 2) out += static_cast<char>((group >> 8) & 0xFF);
    if (pad < 1) out += static_cast<char>(group & 0xFF);
  }
  return out;
}

}  // namespace testsupport
