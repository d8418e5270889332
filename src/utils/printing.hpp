#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "utils/state.hpp"

// Styled output: the colour table, styled segments, the logo column, picture mode and the
// uwu transform. Everything goes to standard output through sys::Out, piece by piece.
namespace utils {

// --- Colours -----------------------------------------------------------------------------

// The colour file's text written when the file is missing, and used under --nocolorconf.
extern const std::string_view defaultColorText;

// The colour file's text the 16-colour mode writes over a colour file this run created.
extern const std::string_view defaultColorText16;

// The colour table a colour-file text defines: one entry per non-empty line, named by its
// first blank-separated field, coloured by the next three (missing or unparsable ones are
// 0); later lines win. Never fails.
ColorTable parseColors(std::string_view text);

// Creates the colour folder and file when the start-up queries found them missing (the file
// whole or not at all, never over an existing one), then fills `colors` from the file, or
// from defaultColorText under --nocolorconf. Failures leave the table empty, silently.
void Initcolor();

// When the start-up query found the colour file missing, puts defaultColorText16 in it once
// per run: over the file this run created, or as a new file when there is still none.
// Failures are ignored.
void writeColorFile16();

// --- Styled segments ---------------------------------------------------------------------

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

// --- Logo column -------------------------------------------------------------------------

// Size of the picture, in character cells, and of the placeholder block that leaves it room.
inline constexpr std::int64_t pngWidth = 12;
inline constexpr std::int64_t pngHeight = 12;

// Chooses the logo text (--ascii= over --usepng over --noascii over --distro= over the
// os-release ID, which is looked up in every run) and measures it. Ends the run when
// /etc/os-release can't be read; an unreadable --ascii= file gives an empty logo.
void CutePrintInit();

// Sets logoLines and logoWidth from a logo text; never fails.
void measureLogo(std::string_view text);

// Writes the current line's logo cell unless the line already has one; never fails.
void printLogoIfAtBeginningOfNewLine();

// Ends the current output line, giving it its logo cell first if it has none; never fails.
void CuteNewLine();

// Writes the logo lines no text line has used, each on a line of its own, then the picture
// in picture mode. Write errors are ignored.
void CutePrintEnd();

// --- Picture mode ------------------------------------------------------------------------

// The placeholder logo of picture mode: pngWidth + 1 blanks and pngHeight line feeds.
std::string pngPlaceholder();

// The picture key: Forceddistro under --distro=, else the os-release ID read now (ending
// the run when /etc/os-release can't be read).
std::string getcustomizeddistro();

// Moves the cursor up to the banner's first row and sends the distribution's picture as an
// inline image, then restores the cursor. Write errors are ignored.
void printPicture();

// --- Uwu transform -----------------------------------------------------------------------

// `message` with every blank-separated word lower-cased, swapped or uwu-ified; blanks are
// kept exactly. Never fails.
std::string uwuify(std::string_view message);

}  // namespace utils
