#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asciiarts/asciiart.hpp"
#include "data/data.hpp"
#include "support/printing_fixture.hpp"
#include "support/temp_dir.hpp"
#include "sys/text.hpp"

namespace {

using testsupport::capturedPieces;
using testsupport::TempDir;

class LogoTest : public testsupport::PrintingTest {};

TEST_F(LogoTest, MeasuresInCodePoints) {
  struct Case {
    std::string_view text;
    std::size_t lines;
    std::int64_t width;
  };
  const Case cases[] = {
      {"", 1, 2},
      {"AB\nC", 2, 4},
      {"AB\nC\nDEF", 3, 5},
      {"a\n", 2, 3},
      {"\n\n", 3, 2},
      {"\xcf\x89\xe2\x96\x88\xf0\x9f\x94\xa5", 1, 5},  // three multi-byte characters
      {"\xff\xfe\n\t", 2, 4},                          // invalid bytes and a tab count one each
      {"\x1b[31mX", 1, 8},                             // escape sequences count like text
  };
  for (const Case& c : cases) {
    utils::measureLogo(c.text);
    EXPECT_EQ(utils::logoLines.size(), c.lines) << '"' << c.text << '"';
    EXPECT_EQ(utils::logoWidth, c.width) << '"' << c.text << '"';
  }
  utils::measureLogo("AB\nC");
  EXPECT_EQ(utils::logoLines, (std::vector<std::string>{"AB", "C"}));
}

TEST_F(LogoTest, WorkedExampleShortLogo) {
  utils::measureLogo("AB\nC");
  utils::CutePrint("up:", "*");
  EXPECT_EQ(utils::logoIndex, 1);
  utils::CutePrint("5h", "*");
  utils::CuteNewLine();
  utils::CutePrint("two", "*");
  utils::CuteNewLine();
  EXPECT_EQ(utils::logoIndex, 2);
  utils::CutePrint("three", "*");
  utils::CuteNewLine();
  EXPECT_EQ(utils::logoIndex, 3);
  utils::CutePrintEnd();
  EXPECT_EQ(Stdout(),
            "AB  up:\x1b[0m5h\x1b[0m\n"
            "C   two\x1b[0m\n"
            "    three\x1b[0m\n");
  EXPECT_EQ(Stderr(), "");
}

TEST_F(LogoTest, WorkedExampleLongLogo) {
  utils::measureLogo("AB\nC\nDEF");
  utils::CutePrint("hi", "*");
  utils::CuteNewLine();
  utils::CutePrintEnd();
  EXPECT_EQ(Stdout(), "AB   hi\x1b[0m\nC    \nDEF  \n");
}

TEST_F(LogoTest, OpenLastLine) {
  // Logo lines left: the flush ends the open line before them.
  utils::measureLogo("A\nB");
  utils::CutePrint("x", "*");
  utils::CutePrintEnd();
  EXPECT_EQ(Stdout(), "A  x\x1b[0m\nB  \n");

  // Logo used up: the banner ends without a final line feed.
  utils::ResetRunState();
  ClearCaptured();
  utils::measureLogo("A");
  utils::CutePrint("x", "*");
  utils::CuteNewLine();
  utils::CutePrint("y", "*");
  utils::CutePrintEnd();
  EXPECT_EQ(Stdout(), "A  x\x1b[0m\n   y\x1b[0m");
}

TEST_F(LogoTest, EmptyLineStillGetsItsCell) {
  utils::measureLogo("");
  utils::CuteNewLine();
  utils::CuteNewLine();
  EXPECT_EQ(Stdout(), "  \n  \n");
  EXPECT_EQ(utils::logoIndex, 2);
}

TEST_F(LogoTest, LineFeedInsideTextDoesNotAdvanceTheColumn) {
  utils::measureLogo("A\nB");
  utils::CutePrint("a\nb", "*");
  utils::CuteNewLine();
  EXPECT_EQ(utils::logoIndex, 1);
  EXPECT_EQ(Stdout(), "A  a\nb\x1b[0m\n");
}

TEST_F(LogoTest, CellIsOneWrite) {
  utils::measureLogo("\xe2\x96\x88\xe2\x96\x88\nx");
  utils::CuteNewLine();
  ASSERT_EQ(capturedPieces.size(), 2u);
  EXPECT_EQ(capturedPieces[0].text, "\xe2\x96\x88\xe2\x96\x88  ");
  EXPECT_EQ(capturedPieces[1].text, "\n");
}

// The logo lines CutePrintInit must arrive at for a logo text.
std::vector<std::string> LinesOf(std::string_view text) {
  std::vector<std::string> lines;
  for (std::string_view line : sys::SplitAll(text, '\n')) lines.emplace_back(line);
  return lines;
}

TEST_F(LogoTest, InitPrecedence) {
  TempDir dir;
  dir.Write("logo", "my\nlogo\xe2\x96\x88\n");
  const std::string custom = dir.path() + "/logo";
  const std::string missing = dir.path() + "/none";
  const std::string own = asciiarts::GetAscii(data::GetDistroVariable("ID"));
  const std::string forced = asciiarts::GetAscii("zorp-forced");
  const std::string placeholder = utils::pngPlaceholder();

  struct Case {
    bool forceDistro, noascii, usepng;
    std::string customPath;  // empty: no --ascii=
    std::string expected;
  };
  const Case cases[] = {
      {false, false, false, "", own},
      {true, false, false, "", forced},
      {true, true, false, "", ""},
      {false, true, true, "", placeholder},
      {true, false, true, "", placeholder},
      {false, false, false, custom, "my\nlogo\xe2\x96\x88\n"},
      {true, true, true, custom, "my\nlogo\xe2\x96\x88\n"},
      {false, false, true, missing, ""},
  };
  for (const Case& c : cases) {
    utils::ResetRunState();
    utils::Asciiforced = c.forceDistro;
    utils::Forceddistro = c.forceDistro ? "zorp-forced" : "";
    utils::noascii = c.noascii;
    utils::usepng = c.usepng;
    utils::Customascii = !c.customPath.empty();
    utils::asciidir = c.customPath;
    utils::CutePrintInit();
    SCOPED_TRACE(c.customPath + (c.forceDistro ? " forced" : "") + (c.noascii ? " noascii" : "") +
                 (c.usepng ? " usepng" : ""));
    EXPECT_EQ(utils::logoLines, LinesOf(c.expected));
  }
  EXPECT_EQ(Stdout(), "") << "nothing is printed while choosing the logo";

  utils::ResetRunState();
  utils::Customascii = true;
  utils::asciidir = custom;
  utils::CutePrintInit();
  EXPECT_EQ(utils::logoWidth, 7);
}

}  // namespace
