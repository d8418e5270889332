#pragma once

#include <span>
#include <string_view>

// The pictures of picture mode, built into the program, and their table by distribution key.
namespace images {

// The built-in picture files exactly as stored (zorpArt is the same bytes as ArchArt).
extern const std::span<const unsigned char> ArchArt;
extern const std::span<const unsigned char> zorpArt;
extern const std::span<const unsigned char> UbuntuArt;

// The picture for `key` ("arch", "zorp", "ubuntu"; exact match), or an empty span.
// Hands out the built-in bytes themselves, never a copy.
std::span<const unsigned char> DistroImages(std::string_view key);

}  // namespace images
