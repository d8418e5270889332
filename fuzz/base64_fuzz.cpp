// The streaming base64 encoder on any bytes, checked against a decoder.

#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "sys/base64.hpp"

namespace {

// Collect is a plain function with no state of its own, so its results live here and outlast one
// input; the entry point must clear both before each encoding.
std::string encoded;
std::vector<std::size_t> pieceSizes;

void Collect(std::string_view piece) {
  encoded += piece;
  pieceSizes.push_back(piece.size());
}

int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Decodes padded base64; a character outside the alphabet or misplaced "=" is a finding.
std::string Decode(std::string_view text) {
  using fuzzsupport::Require;
  // Whole groups keep text[i + k] in range below; empty text passes and decodes to no bytes.
  Require(text.size() % 4 == 0, "whole groups of four");
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    std::size_t padding = 0;
    unsigned group = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      char c = text[i + k];
      if (c == '=') {
        // One character carries only six bits, so a group needs two of them before padding can
        // start.
        Require(last && k >= 2, "\"=\" pads only the end of the last group");
        ++padding;
        // Shifting in zeros keeps the earlier sextets in place: "TQ==" gives 19, 16, 0, 0, so
        // group is 0x4D0000 and the loop below writes 3 - 2 = 1 byte, "M".
        group <<= 6;
        continue;
      }
      Require(padding == 0, "nothing follows the padding");
      int value = Sextet(c);
      Require(value >= 0, "only the standard alphabet");
      group = (group << 6) | static_cast<unsigned>(value);
    }
    for (std::size_t k = 0; k < 3 - padding; ++k) {
      bytes += static_cast<char>((group >> (16 - 8 * k)) & 0xFF);
    }
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzzsupport::Require;
  encoded.clear();
  pieceSizes.clear();
  sys::StreamBase64({data, size}, Collect);

  // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters, and no bytes need
  // none.
  Require(encoded.size() == (size + 2) / 3 * 4, "four characters for every three bytes");
  for (std::size_t piece : pieceSizes) {
    Require(piece > 0 && piece <= sys::base64ChunkSize && piece % 4 == 0,
            "pieces are whole groups within the chunk size");
  }
  Require(Decode(encoded) == fuzzsupport::AsText(data, size), "decoding gives the input back");
  return 0;
}
