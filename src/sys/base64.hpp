#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// Base64 (RFC 4648, standard alphabet, "=" padding, no line breaks) streamed in pieces, so
// a large input is never held encoded in memory.
namespace sys {

// Characters handed to the writer at a time at most; a multiple of 4.
inline constexpr std::size_t base64ChunkSize = 8 * 1024;

// Receives one piece of encoded text.
using Base64Writer = void (*)(std::string_view piece);

// Hands the base64 text of `bytes` to `write` in order, in pieces of at most
// base64ChunkSize characters; an empty input writes nothing. Never fails.
void StreamBase64(std::span<const unsigned char> bytes, Base64Writer write);

}  // namespace sys
