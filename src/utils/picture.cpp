#include "data/data.hpp"
#include "images/images.hpp"
#include "utils/args.hpp"
#include "utils/base64.hpp"
#include "utils/output.hpp"
#include "utils/printing.hpp"
#include "utils/text.hpp"

namespace utils {

std::string pngPlaceholder() {
  std::string block(static_cast<std::size_t>(pngWidth) + 1, ' ');
  block.append(static_cast<std::size_t>(pngHeight), '\n');
  return block;
}

std::string getcustomizeddistro() {
  return Asciiforced ? Forceddistro : data::GetDistroVariable("ID");
}

void printPicture() {
  // The cursor-up count assumes the cursor at the start of the row below the banner; a row
  // left open would put the picture's top edge one row too high.
  if (isInProgressLine) {
    isInProgressLine = false;
    Out("\n");
  }
  Out("\x1b" "7");
  std::string up = "\x1b[";
  up += DecimalText(logoIndex);
  up += 'A';
  Out(up);
  std::string header = "\x1b]1337;File=inline=1;width=";
  header += DecimalText(pngWidth);
  header += ";height=";
  header += DecimalText(pngHeight);
  header += ':';
  Out(header);
  // Looked up only now, after the header is out, so a failing os-release lookup ends the
  // run with the sequence visibly unterminated.
  StreamBase64(images::DistroImages(getcustomizeddistro()), Out);
  Out("\a\x1b" "8");
}

}  // namespace utils
