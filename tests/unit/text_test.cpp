/*
 * Checks the sys text helpers on ordinary and malformed input: integer parsing and printing, code
 * point counting, trimming and lower-casing. Malformed numbers give 0. Bytes that are not valid
 * UTF-8 are counted one by one, left alone by trimming and replaced by lower-casing.
 */
#include "sys/text.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(ParseInt64, AcceptsOnlySignAndDigits) {
  struct Case {
    std::string_view text;
    std::int64_t value;
  };
  // Numbers out of range clamp to the nearer limit, but bad syntax wins over overflow: the last
  // row has far too many digits and still gives 0 because of its trailing "x".
  const Case cases[] = {
      {"0", 0},          {"42", 42},           {"+7", 7},     {"-3", -3},
      {"007", 7},        {"", 0},              {"+", 0},      {"-", 0},
      {" 1", 0},         {"1 ", 0},            {"12a", 0},    {"1.5", 0},
      {"0x10", 0},       {"--1", 0},           {"+-1", 0},    {"\r", 0},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775809", std::numeric_limits<std::int64_t>::min()},
      {"99999999999999999999999", std::numeric_limits<std::int64_t>::max()},
      {"-99999999999999999999999", std::numeric_limits<std::int64_t>::min()},
      {"99999999999999999999999x", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(sys::ParseInt64(c.text), c.value) << '"' << c.text << '"';
}

TEST(CodePointCount, CountsInvalidBytesAsOne) {
  EXPECT_EQ(sys::CodePointCount(""), 0u);
  EXPECT_EQ(sys::CodePointCount("abc"), 3u);
  // Nine bytes, encoded as 2 + 3 + 4, make three code points.
  EXPECT_EQ(sys::CodePointCount("\u03c9\u2588\U0001F525"), 3u);
  EXPECT_EQ(sys::CodePointCount("\xff\xfe"), 2u);
  EXPECT_EQ(sys::CodePointCount("\xe2\x96"), 2u);         // truncated sequence
  EXPECT_EQ(sys::CodePointCount("\xc0\xaf"), 2u);         // overlong "/"
  // Would decode to U+D800, which UTF-8 does not allow, so each of the three bytes counts by
  // itself.
  EXPECT_EQ(sys::CodePointCount("\xed\xa0\x80"), 3u);     // surrogate
  EXPECT_EQ(sys::CodePointCount("\xf4\x90\x80\x80"), 4u); // beyond U+10FFFF
}

TEST(TrimSpace, RemovesUnicodeWhiteSpaceOnly) {
  EXPECT_EQ(sys::TrimSpace(" \t\r\n\v\fID \t"), "ID");
  EXPECT_EQ(sys::TrimSpace("\u00a0\u2003x y\u3000\u0085"), "x y");
  EXPECT_EQ(sys::TrimSpace("\u2028\u2029\u202f\u205f\u1680a"), "a");
  EXPECT_EQ(sys::TrimSpace("   "), "");
  EXPECT_EQ(sys::TrimSpace(""), "");
  // Zero-width space is not white space; neither are NUL and invalid bytes.
  EXPECT_EQ(sys::TrimSpace("\u200bx"), "\u200bx");
  // The explicit length keeps the NUL in the view; built from the bare literal, it would end after
  // "x".
  EXPECT_EQ(sys::TrimSpace(std::string_view("x\0", 2)), std::string_view("x\0", 2));
  // A lone 0xA0 byte is not U+00A0, which UTF-8 writes as C2 A0, so it must stay.
  EXPECT_EQ(sys::TrimSpace("\xa0x\xa0"), "\xa0x\xa0");
  EXPECT_EQ(sys::TrimSpace("x\xc2"), "x\xc2");
}

TEST(LowerCase, SimpleMappingAndReplacement) {
  EXPECT_EQ(sys::LowerCase("ArCh LINUX 22.04"), "arch linux 22.04");
  EXPECT_EQ(sys::LowerCase("\u00c9COLE"), "\u00e9cole");
  EXPECT_EQ(sys::LowerCase("\u03a9\u0394"), "\u03c9\u03b4");
  EXPECT_EQ(sys::LowerCase("a\xffz"), "a\xef\xbf\xbdz");
  // Each byte of the cut-off sequence gets its own U+FFFD, so two bytes grow to six.
  EXPECT_EQ(sys::LowerCase("\xe2\x96"), "\xef\xbf\xbd\xef\xbf\xbd");
  // Of ASCII only the 26 capitals change.
  std::string ascii;
  std::string lower;
  for (int c = 1; c < 128; ++c) {
    ascii += static_cast<char>(c);
    lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  EXPECT_EQ(sys::LowerCase(ascii), lower);
}

TEST(DecimalText, WritesSignAndLimits) {
  EXPECT_EQ(sys::DecimalText(0), "0");
  EXPECT_EQ(sys::DecimalText(-61), "-61");
  // The minimum has no positive counterpart in 64 bits, so it can't be printed by negating it
  // first.
  EXPECT_EQ(sys::DecimalText(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(sys::DecimalText(std::numeric_limits<std::int64_t>::max()), "9223372036854775807");
}

}  // namespace
