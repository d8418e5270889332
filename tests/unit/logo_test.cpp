#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "asciiarts/asciiart.hpp"
#include "support/pieces.hpp"
#include "support/printing_fixture.hpp"
#include "support/system_files.hpp"
#include "support/temp_dir.hpp"
#include "sys/text.hpp"
#include "utils/logo.hpp"
#include "utils/picture.hpp"
#include "utils/segments.hpp"

namespace {

using testsupport::capturedPieces;
using testsupport::TempDir;

class LogoTest : public testsupport::PrintingTest {};

// The logo lines as measured, asked for out of order first, so the walk back is exercised.
std::vector<std::string_view> Lines() {
  std::vector<std::string_view> lines(utils::logoLines.size());
  for (std::size_t i = lines.size(); i-- > 0;) lines[i] = utils::logoLines[i];
  return lines;
}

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
  EXPECT_EQ(Lines(), (std::vector<std::string_view>{"AB", "C"}));
}

TEST_F(LogoTest, LogoShorterThanTheBannerLeavesABlankCell) {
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

TEST_F(LogoTest, LogoLongerThanTheBannerIsPrintedToTheEnd) {
  utils::measureLogo("AB\nC\nDEF");
  utils::CutePrint("hi", "*");
  utils::CuteNewLine();
  utils::CutePrintEnd();
  EXPECT_EQ(Stdout(), "AB   hi\x1b[0m\nC    \nDEF  \n");
}

// A banner whose last line is left open: the end closes it before the logo lines still to
// come and before the picture; in text mode with the logo used up it stays open.
TEST_F(LogoTest, OpenLastLineAtTheEnd) {
  struct Case {
    std::string_view name;
    bool picture;  // picture mode with the placeholder logo and a key without a picture
    std::string_view logo;
    std::vector<std::string_view> rows;  // one segment each, the last one left open
    std::string output;
    std::int64_t logoIndex;
    bool open;
  };
  const std::string cell(15, ' ');
  std::string tall;
  for (int i = 0; i < 20; ++i) tall += cell + "r\x1b[0m\n";
  const Case cases[] = {
      {"one logo line left", false, "A\nB", {"x"}, "A  x\x1b[0m\nB  \n", 2, false},
      {"two logo lines left", false, "A\nB\nC", {"one"}, "A  one\x1b[0m\nB  \nC  \n", 3, false},
      {"logo used up: no final line feed", false, "A", {"x", "y"}, "A  x\x1b[0m\n   y\x1b[0m", 2,
       true},
      {"picture below a tall banner: the row is ended first", true, "",
       std::vector<std::string_view>(20, "r"),
       tall + "\x1b" "7\x1b[20A\x1b]1337;File=inline=1;width=12;height=12:\a\x1b" "8", 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    utils::ResetRunState();
    ClearCaptured();
    utils::usepng = c.picture;
    utils::Asciiforced = c.picture;
    utils::Forceddistro = c.picture ? "manjaro" : "";
    utils::measureLogo(c.picture ? utils::pngPlaceholder() : std::string(c.logo));
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      utils::CutePrint(c.rows[i], "*");
      if (i + 1 < c.rows.size()) utils::CuteNewLine();
    }
    utils::CutePrintEnd();
    EXPECT_EQ(Stdout(), c.output);
    EXPECT_EQ(utils::logoIndex, c.logoIndex);
    EXPECT_EQ(utils::isInProgressLine, c.open);
  }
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

// A logo line wider than the padding cap is written whole; every cell's padding, the blank
// cells past the logo's end included, stops at 4096 blanks.
TEST_F(LogoTest, PaddingOfACellIsCappedButALogoLineIsWrittenWhole) {
  const std::string wide(5000, 'W');
  utils::measureLogo(wide + "\nx");
  ASSERT_EQ(utils::logoWidth, 5002);
  for (int i = 0; i < 3; ++i) utils::CuteNewLine();
  ASSERT_EQ(capturedPieces.size(), 6u);
  EXPECT_EQ(capturedPieces[0].text, wide + "  ");
  EXPECT_EQ(capturedPieces[2].text, "x" + std::string(4096, ' '));
  EXPECT_EQ(capturedPieces[4].text, std::string(4096, ' '));
}

// One row as wide as the cap and then about a million line feeds: every row after it asks
// for 4096 blanks, but the whole run pads with maxLogoPadding at most, the banner's cells and
// the end's together, so the output stays in proportion to the logo. The rows left at the end
// go out in large pieces, not a write or two per row.
TEST_F(LogoTest, PaddingOfAWholeRunIsBounded) {
  constexpr std::size_t kLogoBytes = std::size_t{1} << 20;
  std::string logo(4094, 'W');
  logo.resize(kLogoBytes, '\n');
  const std::size_t rows = kLogoBytes - 4094 + 1;
  utils::measureLogo(logo);
  ASSERT_EQ(utils::logoWidth, 4096);
  for (int i = 0; i < 10; ++i) utils::CuteNewLine();
  utils::CutePrintEnd();
  const std::string out = Stdout();
  ASSERT_EQ(out.size(), logo.size() + 1 + static_cast<std::size_t>(utils::maxLogoPadding));
  EXPECT_EQ(utils::logoPaddingLeft, 0);
  // Full cells while the budget lasts, in order, then bare rows.
  const std::string full = std::string(4096, ' ') + "\n";
  EXPECT_EQ(out.substr(0, 4097 + 2 * full.size()), logo.substr(0, 4094) + "  \n" + full + full);
  EXPECT_EQ(out.substr(out.size() - 3), "\n\n\n");
  EXPECT_EQ(static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n')), rows);
  EXPECT_LE(capturedPieces.size(), 20 + out.size() / 65536);
}

TEST_F(LogoTest, CellIsOneWrite) {
  utils::measureLogo("\xe2\x96\x88\xe2\x96\x88\nx");
  utils::CuteNewLine();
  ASSERT_EQ(capturedPieces.size(), 2u);
  EXPECT_EQ(capturedPieces[0].text, "\xe2\x96\x88\xe2\x96\x88  ");
  EXPECT_EQ(capturedPieces[1].text, "\n");
}

// Which logo CutePrintInit chooses, with a fixture /etc/os-release whose ID has a logo.
TEST_F(LogoTest, InitPrecedence) {
  TempDir dir;
  dir.Write("logo", "my\nlogo\xe2\x96\x88\n");
  const std::string custom = dir.path() + "/logo";
  const std::string missing = dir.path() + "/none";
  const std::string own = asciiarts::GetAscii("gentoo");
  const std::string forced = asciiarts::GetAscii("zorp-forced");
  const std::string placeholder = utils::pngPlaceholder();
  ASSERT_NE(own, forced);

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
  // The child reports each case's logo lines joined again with "\n", then NUL (no logo here
  // holds one), and last whether anything was printed and the custom logo's column width.
  testsupport::IsolatedRun run = testsupport::RunWithSystemFiles(
      {{"/etc/os-release", "NAME=Gentoo\nID=gentoo\n"}}, [&] {
        for (const Case& c : cases) {
          utils::ResetRunState();
          utils::Asciiforced = c.forceDistro;
          utils::Forceddistro = c.forceDistro ? "zorp-forced" : "";
          utils::noascii = c.noascii;
          utils::usepng = c.usepng;
          utils::Customascii = !c.customPath.empty();
          utils::asciidir = c.customPath;
          utils::CutePrintInit();
          std::string logo;
          for (std::size_t i = 0; i < utils::logoLines.size(); ++i) {
            if (i > 0) logo += '\n';
            logo += utils::logoLines[i];
          }
          testsupport::Report(logo + '\0');
        }
        utils::ResetRunState();
        utils::Customascii = true;
        utils::asciidir = custom;
        utils::CutePrintInit();
        testsupport::Report((Stdout().empty() ? "quiet, width " : "printed, width ") +
                            std::to_string(utils::logoWidth));
      });
  if (!run.isolated) GTEST_SKIP() << "needs root to make a private mount namespace";
  ASSERT_EQ(run.exitStatus, 0);
  std::vector<std::string_view> reports = testsupport::Pieces(run.output, '\0');
  ASSERT_EQ(reports.size(), std::size(cases) + 1) << run.output;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(reports[i], c.expected)
        << c.customPath << (c.forceDistro ? " forced" : "") << (c.noascii ? " noascii" : "")
        << (c.usepng ? " usepng" : "");
  }
  EXPECT_EQ(reports.back(), "quiet, width 7") << "nothing is printed while choosing the logo";
}

}  // namespace
