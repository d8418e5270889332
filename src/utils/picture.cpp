#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "data/data.hpp"
#include "images/images.hpp"
#include "sys/base64.hpp"
#include "sys/output.hpp"
#include "sys/text.hpp"
#include "utils/args.hpp"
#include "utils/picture.hpp"

namespace utils {

std::string pngPlaceholder() {
  std::string block(static_cast<std::size_t>(pngWidth) + 1, ' ');
  block.append(static_cast<std::size_t>(pngHeight), '\n');
  return block;
}

std::string getcustomizeddistro() {
  return Asciiforced ? Forceddistro : data::GetDistroVariable("ID");
}

namespace {

// Sends a built-in picture as base64 slice by slice. The picture is read-only data of the
// program file, so the pages already sent are dropped from memory as the encoding goes
// (they would be read back from the file if ever touched again): picture mode never holds
// more of the picture than one slice.
void SendPicture(std::span<const unsigned char> picture) {
  // Input bytes per full output piece: a multiple of 3, so only the last slice is padded.
  constexpr std::size_t kSlice = sys::base64ChunkSize / 4 * 3;
  const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  auto address = [](const unsigned char* p) { return reinterpret_cast<std::uintptr_t>(p); };
  std::uintptr_t released = (address(picture.data()) + page - 1) & ~(page - 1);
  if (!picture.empty()) {
    // Each page is touched once, front to back: reading ahead would only add pages.
    std::uintptr_t first = address(picture.data()) & ~(page - 1);
    ::madvise(reinterpret_cast<void*>(first), address(picture.data() + picture.size()) - first,
              MADV_RANDOM);
  }
  for (std::size_t offset = 0; offset < picture.size(); offset += kSlice) {
    sys::StreamBase64(picture.subspan(offset, std::min(kSlice, picture.size() - offset)), sys::Out);
    std::uintptr_t done = address(picture.data() + std::min(offset + kSlice, picture.size())) & ~(page - 1);
    if (done > released) {
      ::madvise(reinterpret_cast<void*>(released), done - released, MADV_DONTNEED);
      released = done;
    }
  }
}

}  // namespace

void printPicture() {
  // The cursor-up count assumes the cursor at the start of the row below the banner; a row
  // left open would put the picture's top edge one row too high.
  if (isInProgressLine) {
    isInProgressLine = false;
    sys::Out("\n");
  }
  sys::Out("\x1b" "7");
  std::string up = "\x1b[";
  up += sys::DecimalText(logoIndex);
  up += 'A';
  sys::Out(up);
  std::string header = "\x1b]1337;File=inline=1;width=";
  header += sys::DecimalText(pngWidth);
  header += ";height=";
  header += sys::DecimalText(pngHeight);
  header += ':';
  sys::Out(header);
  // Looked up only now, after the header is out, so a failing os-release lookup ends the
  // run with the sequence visibly unterminated.
  SendPicture(images::DistroImages(getcustomizeddistro()));
  sys::Out("\a\x1b" "8");
}

}  // namespace utils
