#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Styled segments: format specifiers and the segments they style.
// Everything goes to standard output through sys::Out, piece by piece.
namespace utils {

// What a format specifier asks of one segment.
struct Format {
  std::int64_t spaces = 0;        // field width in bytes; 0 or less means no padding
  bool noUwuOverride = false;     // "nouwu" given: skip the uwu transform
  std::string colorFormat;        // escape sequences that open the segment, in code order
  std::int64_t oldcolorFormat = 0;  // never set, never read
};

// The most blanks one segment, or one logo cell, is padded with, whatever width its
// specifier or the widest logo line asks for.
inline constexpr std::int64_t maxPadding = 4096;

// The Format of a "|"-separated specifier; stops at the first code beginning with "space".
// Writes "Unknown format code:  CODE\n" to standard error for an unknown code when colour
// output is on in 24-bit mode. Never fails.
Format parseFormat(std::string_view format);

// Writes one styled segment: the line's logo cell when the line is new, then `message`
// (uwu-transformed unless switched off) styled by `format`. Write errors are ignored.
void CutePrint(std::string_view message, std::string_view format);

}  // namespace utils
