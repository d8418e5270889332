#include "sys/base64.hpp"

#include <array>

namespace sys {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

static_assert(base64ChunkSize % 4 == 0, "pieces must end on whole groups");

// Writes the four characters of a 24-bit group, the first `significant` from the alphabet
// and the rest "=".
void encodeGroup(unsigned group, std::size_t significant, char* out) {
  for (std::size_t k = 0; k < 4; ++k) {
    out[k] = k < significant ? kAlphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
  }
}

}  // namespace

void StreamBase64(std::span<const unsigned char> bytes, Base64Writer write) {
  // On the stack: a piece is a few pages, and the encoder keeps nothing between calls.
  std::array<char, base64ChunkSize> buffer;
  std::size_t used = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (used == buffer.size()) {
      write(std::string_view(buffer.data(), used));
      used = 0;
    }
    std::size_t take = bytes.size() - i < 3 ? bytes.size() - i : 3;
    unsigned group = 0;
    for (std::size_t k = 0; k < take; ++k) group |= unsigned{bytes[i + k]} << (16 - 8 * k);
    encodeGroup(group, take + 1, buffer.data() + used);
    used += 4;
    i += take;
  }
  if (used > 0) write(std::string_view(buffer.data(), used));
}

}  // namespace sys
