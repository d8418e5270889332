#include "sys/controls.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

template <std::size_t N>
std::string Bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

TEST(WithoutControls, DropsC0DelAndC1AndKeepsEverythingElse) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"plain text", "plain text"},
      {"", ""},
      // A window title, a clipboard write and a window report request.
      {"\x1b]0;owned\x07wm", "]0;ownedwm"},
      {"\x1b]52;c;ZXZpbA==\x1b\\x", "]52;c;ZXZpbA==\\x"},
      {"\x1b[21tname", "[21tname"},
      {Bytes("a\x00" "b\tc\r\nd\x7f" "e\x1f"), "abcde"},
      // C1 as UTF-8 (CSI U+009B, OSC U+009D, U+0080, U+009F) goes; U+00A0 and above stay.
      {"a\xc2\x9b" "31m\xc2\x9d" "b\xc2\x80\xc2\x9f\xc2\xa0\xc3\xa9", "a31mb\xc2\xa0\xc3\xa9"},
      // Invalid bytes are no characters at all, control or other: they stay, even 0x9B alone.
      {"\x9b" "31m\xff\xc2", "\x9b" "31m\xff\xc2"},
      {"\xe2\x82\x1b", "\xe2\x82"},
      {"\xf0\x9f\x94\xa5 \xe2\x80\xa8", "\xf0\x9f\x94\xa5 \xe2\x80\xa8"},
      // A removal must not join a lone 0xC2 and a byte 0x80-0x9F into a C1 control.
      {"\xc2\x1b\x9b" "31m", "31m"},
      {"a\xc2\x07\x1b\x9d" "0;t", "a0;t"},
      {"\xc2\xc2\x1b\x9b\x1b\x9b", ""},
      {"\xc2\x1b\xa0", "\xc2\xa0"},  // U+00A0 is no control
  };
  for (const Case& c : cases) EXPECT_EQ(sys::WithoutControls(c.in), c.out) << c.in;
}

}  // namespace
