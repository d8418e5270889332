/*
 * Checks a streaming Base64 encoder by gathering the pieces it hands to a callback, joining them,
 * and comparing the result with known texts or decoding it back to the input. The pieces sit in a
 * vector shared by the whole file, which Encode clears before it fills, so after a call a test can
 * also see how the output was cut. The last test holds the decoder itself to strict input, because
 * the round trips rest on it.
 */
#include "sys/base64.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/base64_decode.hpp"

namespace {

using testsupport::DecodeBase64;

std::vector<std::string> pieces;

// Copies the view into a string of its own, so the piece can still be read after the callback has
// returned.
void Collect(std::string_view piece) { pieces.emplace_back(piece); }

std::string Encode(std::string_view text) {
  pieces.clear();
  sys::StreamBase64({reinterpret_cast<const unsigned char*>(text.data()), text.size()}, Collect);
  std::string all;
  for (const std::string& p : pieces) all += p;
  return all;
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
  // Run again on its own because pieces still holds the output of the last table row.
  Encode("");
  EXPECT_TRUE(pieces.empty()) << "an empty input writes nothing at all";
}

TEST(StreamBase64, RoundTripsEveryByteAndLength) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (std::size_t n = 0; n <= all.size(); ++n) {
    std::string input = all.substr(0, n);
    std::string encoded = Encode(input);
    // Every started group of three bytes gives four characters: for n = 4, (4 + 2) / 3 * 4 = 8.
    EXPECT_EQ(encoded.size(), (n + 2) / 3 * 4);
    EXPECT_EQ(DecodeBase64(encoded), input) << n;
  }
}

TEST(StreamBase64, WritesInBoundedPieces) {
  const std::size_t chunk = sys::base64ChunkSize;
  // Sizes around whole pieces: exactly one, one and a padded group, several and a bit.
  const std::size_t sizes[] = {chunk / 4 * 3, chunk / 4 * 3 + 1, chunk / 4 * 3 * 3 + 2};
  for (std::size_t size : sizes) {
    std::string input(size, '\0');
    // 131 is odd, so the byte values repeat only after 256 steps; they start 7, 138, 13.
    for (std::size_t i = 0; i < size; ++i) input[i] = static_cast<char>(i * 131 + 7);
    std::string encoded = Encode(input);
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(pieces.size(), (encoded.size() + chunk - 1) / chunk) << size;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) EXPECT_EQ(pieces[i].size(), chunk);
    EXPECT_LE(pieces.back().size(), chunk);
    EXPECT_EQ(DecodeBase64(encoded), input) << size;
  }
}

// The decoder the picture tests rely on must refuse what no single encoding of a whole
// input looks like, or joined pieces padded one by one would pass as the whole picture.
TEST(DecodeBase64, RejectsWhatNoEncoderWrites) {
  const std::string_view bad[] = {"Zg=", "Zm9", "Zg==Zg==", "Zm8=Zm9v", "Z===", "Zg=a",
                                  "Zm9v\n", "Zm9v Zm9v", "Zm-v", "===="};
  for (std::string_view text : bad) EXPECT_EQ(DecodeBase64(text), std::nullopt) << text;
  EXPECT_EQ(DecodeBase64("Zm9vYmE="), "fooba");
  EXPECT_EQ(DecodeBase64(""), "");
}

}  // namespace
