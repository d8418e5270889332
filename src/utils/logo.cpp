#include <utility>

#include "asciiarts/asciiart.hpp"
#include "data/data.hpp"
#include "utils/args.hpp"
#include "sys/fs.hpp"
#include "sys/output.hpp"
#include "utils/printing.hpp"
#include "sys/text.hpp"

namespace utils {

void CutePrintInit() {
  // Asked in every run, whatever the options: a machine without os-release gets no banner.
  std::string id = data::GetDistroVariable("ID");
  std::string logo;
  if (Asciiforced) {
    logo = asciiarts::GetAscii(Forceddistro);
  } else if (!noascii && !usepng && !Customascii) {
    // A derivative without a logo of its own shows its family's; ID_LIKE is read only then.
    std::string idLike = asciiarts::HasAscii(id) ? "" : data::GetDistroVariable("ID_LIKE");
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
  logoLines.clear();
  logoWidth = 0;
  for (std::string_view line : sys::SplitAll(text, '\n')) {
    logoLines.emplace_back(line);
    std::int64_t width = static_cast<std::int64_t>(sys::CodePointCount(line)) + 2;
    if (width > logoWidth) logoWidth = width;
  }
}

void printLogoIfAtBeginningOfNewLine() {
  if (isInProgressLine) return;
  isInProgressLine = true;
  std::string cell;
  if (logoIndex < static_cast<std::int64_t>(logoLines.size())) {
    const std::string& line = logoLines[static_cast<std::size_t>(logoIndex)];
    cell = line;
    cell.append(static_cast<std::size_t>(logoWidth) - sys::CodePointCount(line), ' ');
  } else {
    cell.assign(static_cast<std::size_t>(logoWidth), ' ');
  }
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
