#pragma once

#include <string_view>

// The logo column: choosing and measuring the logo, and the cell that opens each line.
// Everything goes to standard output through sys::Out, piece by piece.
namespace utils {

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

}  // namespace utils
