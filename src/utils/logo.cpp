#include <algorithm>
#include <utility>

#include "asciiarts/asciiart.hpp"
#include "data/data.hpp"
#include "sys/fs.hpp"
#include "sys/output.hpp"
#include "sys/split.hpp"
#include "sys/text.hpp"
#include "utils/args.hpp"
#include "utils/logo.hpp"
#include "utils/picture.hpp"
#include "utils/segments.hpp"

namespace utils {
namespace {

// Appends the current line's logo cell to `out` and moves on to the next logo line.
void AppendLogoCell(std::string& out) {
  // The line itself is written whole; its padding is capped like a segment's, and all the
  // cells of a run together by maxLogoPadding, so one wide logo line can't multiply into
  // every row of a long banner.
  std::int64_t blanks = logoWidth;
  if (logoIndex < static_cast<std::int64_t>(logoLines.size())) {
    std::string_view line = logoLines[static_cast<std::size_t>(logoIndex)];
    out += line;
    blanks -= static_cast<std::int64_t>(sys::CodePointCount(line));
  }
  blanks = std::clamp<std::int64_t>(blanks, 0, std::min(maxPadding, logoPaddingLeft));
  logoPaddingLeft -= blanks;
  out.append(static_cast<std::size_t>(blanks), ' ');
  ++logoIndex;
}

}  // namespace

void CutePrintInit() {
  // Asked in every run, whatever the options: a machine without os-release gets no banner.
  std::string id = data::GetDistroVariable("ID");
  std::string logo;
  if (Asciiforced) {
    logo = asciiarts::GetAscii(Forceddistro);
  } else if (!noascii && !usepng && !Customascii) {
    // A derivative without a logo of its own shows its family's; ID_LIKE is read only then.
    std::string_view own = asciiarts::OwnLogo(id);
    logo = asciiarts::GetAscii(
        !own.empty() ? own : asciiarts::ChooseLogo(id, data::GetDistroVariable("ID_LIKE")));
  }
  if (noascii) logo.clear();
  if (usepng) logo = pngPlaceholder();
  if (Customascii) {
    sys::FileContents file = sys::ReadWholeFile(asciidir);
    logo = file.error == 0 ? std::move(file.data) : std::string();
  }
  measureLogo(logo);
}

void measureLogo(std::string_view text) {
  logoLines.assign(text);
  logoWidth = 0;
  for (std::string_view line : sys::Split(text, '\n')) {
    std::int64_t width = static_cast<std::int64_t>(sys::CodePointCount(line)) + 2;
    if (width > logoWidth) logoWidth = width;
  }
}

void printLogoIfAtBeginningOfNewLine() {
  if (isInProgressLine) return;
  isInProgressLine = true;
  std::string cell;
  AppendLogoCell(cell);
  sys::Out(cell);
}

void CuteNewLine() {
  printLogoIfAtBeginningOfNewLine();
  isInProgressLine = false;
  sys::Out("\n");
}

void CutePrintEnd() {
  // The lines left are formed together, so they go out in pieces of about 64 KiB: a logo of
  // a million line feeds must not cost two million writes.
  constexpr std::size_t kPieceBytes = std::size_t{1} << 16;
  std::string piece;
  while (logoIndex < static_cast<std::int64_t>(logoLines.size())) {
    if (!isInProgressLine) AppendLogoCell(piece);
    isInProgressLine = false;
    piece += '\n';
    if (piece.size() >= kPieceBytes) {
      sys::Out(piece);
      piece.clear();
    }
  }
  sys::Out(piece);
  if (usepng) printPicture();
}

}  // namespace utils
