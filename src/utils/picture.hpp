#pragma once

#include <cstdint>
#include <string>

// Picture mode: the placeholder block and the inline picture drawn over it.
// Everything goes to standard output through sys::Out, piece by piece.
namespace utils {

// Size of the picture, in character cells, and of the placeholder block that leaves it room.
inline constexpr std::int64_t pngWidth = 12;
inline constexpr std::int64_t pngHeight = 12;

// The placeholder logo of picture mode: pngWidth + 1 blanks and pngHeight line feeds.
std::string pngPlaceholder();

// The picture key: Forceddistro under --distro=, else the os-release ID read now (ending
// the run when /etc/os-release can't be read).
std::string getcustomizeddistro();

// Moves the cursor up to the banner's first row and sends the distribution's picture as an
// inline image, then restores the cursor. Write errors are ignored.
void printPicture();

}  // namespace utils
