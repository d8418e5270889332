#include <algorithm>
#include <utility>

#include "asciiarts/asciiart.hpp"
#include "data/data.hpp"
#include "sys/fs.hpp"
#include "sys/output.hpp"
#include "sys/split.hpp"
#include "sys/text.hpp"
#include "utils/args.hpp"
#include "utils/printing.hpp"

namespace utils {

void CutePrintInit() {
  // Asked in every run, whatever the options: a machine without os-release gets no banner.
  std::string id = data::GetDistroVariable("ID");
  std::string logo;
  if (Asciiforced) {
    logo = asciiarts::GetAscii(Forceddistro);
  } else if (!noascii && !usepng && !Customascii) {
    // A derivative without a logo of its own shows its family's; ID_LIKE is read only then.
    bool ownLogo = !asciiarts::OwnLogo(id).empty();
    std::string idLike = ownLogo ? "" : data::GetDistroVariable("ID_LIKE");
    logo = asciiarts::GetAscii(asciiarts::ChooseLogo(id, idLike));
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
  // The line itself is written whole; its padding is capped like a segment's, so one wide
  // logo line can't multiply into every row of a long banner.
  std::string cell;
  std::int64_t blanks = logoWidth;
  if (logoIndex < static_cast<std::int64_t>(logoLines.size())) {
    std::string_view line = logoLines[static_cast<std::size_t>(logoIndex)];
    cell = line;
    blanks -= static_cast<std::int64_t>(sys::CodePointCount(line));
  }
  cell.append(static_cast<std::size_t>(std::min(blanks, maxPadding)), ' ');
  sys::Out(cell);
  ++logoIndex;
}

void CuteNewLine() {
  printLogoIfAtBeginningOfNewLine();
  isInProgressLine = false;
  sys::Out("\n");
}

void CutePrintEnd() {
  while (logoIndex < static_cast<std::int64_t>(logoLines.size())) CuteNewLine();
  if (usepng) printPicture();
}

}  // namespace utils
