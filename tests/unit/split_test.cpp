/*
 * Checks that splitting yields one piece more than there are separators, empty ones included, and
 * that the iterator can be copied, stepped and restarted.
 */
#include "sys/split.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/pieces.hpp"

namespace {

using testsupport::Pieces;

TEST(Split, KeepsEmptyPiecesAsViewsIntoTheText) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(Pieces("", '|'), V{""});
  EXPECT_EQ(Pieces("red||bold|", '|'), (V{"red", "", "bold", ""}));
  EXPECT_EQ(Pieces("|", '|'), (V{"", ""}));
  EXPECT_EQ(Pieces("abc", '|'), V{"abc"});
  EXPECT_EQ(Pieces("\n\n", '\n'), (V{"", "", ""}));
  std::string text = "a\nbc\n";
  std::vector<std::string_view> pieces = Pieces(text, '\n');
  ASSERT_EQ(pieces.size(), 3u);
  // "a\n" takes two bytes, so "bc" starts at offset 2; the empty last piece still points into the
  // text, at its end.
  EXPECT_EQ(pieces[1].data(), text.data() + 2);
  EXPECT_EQ(pieces[2].data(), text.data() + text.size());
}

TEST(Split, WalksAgainFromTheStartAndStepsLikeAForwardIterator) {
  sys::Split split("x:y", ':');
  auto it = split.begin();
  auto copy = it++;
  EXPECT_EQ(*copy, "x");
  EXPECT_EQ(*it, "y");
  EXPECT_EQ(++it, split.end());
  EXPECT_EQ(std::distance(split.begin(), split.end()), 2);
}

}  // namespace
