#include "sys/base64.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> pieces;

void Collect(std::string_view piece) { pieces.emplace_back(piece); }

std::string Encode(std::string_view text) {
  pieces.clear();
  sys::StreamBase64({reinterpret_cast<const unsigned char*>(text.data()), text.size()}, Collect);
  std::string all;
  for (const std::string& p : pieces) all += p;
  return all;
}

// An independent decoder, strict about the alphabet and the padding.
std::string Decode(std::string_view text) {
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  EXPECT_EQ(text.size() % 4, 0u);
  std::string out;
  for (std::size_t i = 0; i + 4 <= text.size(); i += 4) {
    unsigned group = 0;
    int pad = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      char c = text[i + k];
      if (c == '=') {
        ++pad;
        group <<= 6;
        continue;
      }
      EXPECT_EQ(pad, 0) << "data after padding";
      std::size_t v = alphabet.find(c);
      EXPECT_NE(v, std::string_view::npos) << "character " << c;
      group = (group << 6) | static_cast<unsigned>(v);
    }
    out += static_cast<char>(group >> 16);
    if (pad < 2) out += static_cast<char>((group >> 8) & 0xFF);
    if (pad < 1) out += static_cast<char>(group & 0xFF);
  }
  return out;
}

TEST(StreamBase64, KnownVectors) {
  struct Case {
    std::string_view input;
    std::string_view encoded;
  };
  const Case cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string_view("\0\0\0", 3), "AAAA"},
      {"\xff\xff\xfe", "///+"},
      {"\xfb\xef\xbe", "++++"},
  };
  for (const Case& c : cases) EXPECT_EQ(Encode(c.input), c.encoded) << '"' << c.input << '"';
  Encode("");
  EXPECT_TRUE(pieces.empty()) << "an empty input writes nothing at all";
}

TEST(StreamBase64, RoundTripsEveryByteAndLength) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (std::size_t n = 0; n <= all.size(); ++n) {
    std::string input = all.substr(0, n);
    std::string encoded = Encode(input);
    EXPECT_EQ(encoded.size(), (n + 2) / 3 * 4);
    EXPECT_EQ(Decode(encoded), input) << n;
  }
}

TEST(StreamBase64, WritesInBoundedPieces) {
  const std::size_t chunk = sys::base64ChunkSize;
  // Sizes around whole pieces: exactly one, one and a padded group, several and a bit.
  const std::size_t sizes[] = {chunk / 4 * 3, chunk / 4 * 3 + 1, chunk / 4 * 3 * 3 + 2};
  for (std::size_t size : sizes) {
    std::string input(size, '\0');
    for (std::size_t i = 0; i < size; ++i) input[i] = static_cast<char>(i * 131 + 7);
    std::string encoded = Encode(input);
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(pieces.size(), (encoded.size() + chunk - 1) / chunk) << size;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) EXPECT_EQ(pieces[i].size(), chunk);
    EXPECT_LE(pieces.back().size(), chunk);
    EXPECT_EQ(Decode(encoded), input) << size;
  }
}

}  // namespace
