#include "sys/controls.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

template <std::size_t N>
std::string Bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

// The replacement character U+FFFD.
#define R "\xef\xbf\xbd"

TEST(WithoutControls, DropsC0DelAndC1AndReplacesInvalidBytes) {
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
      // Each invalid byte is replaced: a raw 8-bit CSI, a lone lead byte at either end.
      {"\x9b" "31m\xff\xc2", R "31m" R R},
      {"\xc2" "ab", R "ab"},
      {"\xe2\x82\x1b", R R},
      {"\xe2\x82" "A", R R "A"},
      // Overlong forms and surrogates are no characters either.
      {"\xc0\x9b", R R},
      {"\xe0\x82\x9b", R R R},
      {"\xed\xa0\x80", R R R},
      {"\xf0\x9f\x94\xa5 \xe2\x80\xa8", "\xf0\x9f\x94\xa5 \xe2\x80\xa8"},
      // A removal never joins what it leaves into a C1 control.
      {"\xc2\x1b\x9b" "31m", R R "31m"},
      {"a\xc2\x07\x1b\x9d" "0;t", "a" R R "0;t"},
      {"\xc2\x1b\xa0", R R},
  };
  for (const Case& c : cases) EXPECT_EQ(sys::WithoutControls(c.in), c.out) << c.in;
}

// Two outside values written back to back, as 16-colour segments without a colour are: the
// end of one and the start of the other, whatever they are, never make a control together.
TEST(WithoutControls, NoTwoResultsJoinIntoAControl) {
  const std::string pieces[] = {
      "\xc2", "\x9b", "\x9b" "2J", "a\xc2", "\xe2\x82", "\x82\x9b", "\xc2\x1b", "\x1b",
      "\x1b]", "\xe2", "\x80\xa8", "\xf0\x9f", "\x94\xa5", "x", "\x07", "\xc2\xc2", "",
  };
  for (const std::string& first : pieces) {
    for (const std::string& second : pieces) {
      // Clean text is what a removal leaves unchanged, and only that.
      std::string joined = sys::WithoutControls(first) + sys::WithoutControls(second);
      EXPECT_EQ(sys::WithoutControls(joined), joined) << '"' << first << "\" + \"" << second << '"';
    }
  }
}

}  // namespace
