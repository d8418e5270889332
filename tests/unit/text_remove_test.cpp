/*
 * Table test of sys::RemoveOccurrences: a piece is cut from the text left to right, without
 * overlap, at most maxCount times. So "aaa" less "aa" leaves "a", and an empty piece removes
 * nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "sys/text.hpp"

namespace {

TEST(RemoveOccurrences, LeftToRightInTheOriginalText) {
  // npos is the largest size_t, a limit none of these texts reaches.
  constexpr std::size_t kAll = std::string::npos;
  struct Case {
    std::string_view text;
    std::string_view piece;
    std::size_t maxCount;
    std::string_view result;
  };
  const Case cases[] = {
      {"4096 kB", "kB", 3, "4096 "},
      {"kBkBkBkB", "kB", 3, "kB"},
      {"kkBB", "kB", 3, "kB"},  // the "kB" formed by the removal stays
      {"aaa", "aa", kAll, "a"},
      {"Name: a Name: b", "Name: ", kAll, "a b"},
      {"Name: a Name: b", "Name: ", 1, "a Name: b"},
      {"x", "kB", 3, "x"},
      {"", "kB", 3, ""},
      {"kB", "kB", 0, "kB"},
      {"abc", "", kAll, "abc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sys::RemoveOccurrences(c.text, c.piece, c.maxCount), c.result)
        << c.text << " - " << c.piece << " x" << c.maxCount;
  }
}

}  // namespace
