#include <gtest/gtest.h>

#include <string>

#include "support/printing_fixture.hpp"
#include "utils/colors.hpp"
#include "utils/logo.hpp"
#include "utils/segments.hpp"

namespace {

using testsupport::capturedPieces;

constexpr std::string_view kRed = "\x1b[38:2::255:38:116m";
constexpr std::string_view kBlue = "\x1b[38:2::104:174:212m";
constexpr std::string_view kWhite = "\x1b[38:2::250:253:255m";
constexpr std::string_view kSpacey = "\x1b[38:2::1:2:3m";

// The default colours plus "spacey" and "lightred", as a user's colour file might define.
class SegmentsTest : public testsupport::PrintingTest {
 protected:
  void SetUp() override {
    PrintingTest::SetUp();
    utils::colors = utils::parseColors(std::string(utils::defaultColorText) +
                                       "\nspacey 1 2 3\nlightred 255 128 128");
  }
};

enum class Mode { Color, NoColor, Sixteen };

void SetMode(Mode mode) {
  utils::hascolor = mode != Mode::NoColor;
  utils::colorold = mode == Mode::Sixteen;
}

TEST_F(SegmentsTest, ParseFormatRuleOrder) {
  struct Case {
    Mode mode;
    std::string_view format;
    std::int64_t spaces;
    std::string colorFormat;
    bool noUwu;
    std::string_view diagnostic;
  };
  const std::string red(kRed), blue(kBlue), white(kWhite), spacey(kSpacey);
  const Case cases[] = {
      {Mode::Color, "white|space=12", 12, white, false, ""},
      // The width ends parsing: nothing after it counts.
      {Mode::Color, "space=12|bold", 12, "", false, ""},
      {Mode::Color, "space=12|white", 12, "", false, ""},
      {Mode::Color, "white|space=12|Bogus", 12, white, false, ""},
      // The sixth byte is skipped whatever it is.
      {Mode::Color, "space:12", 12, "", false, ""},
      {Mode::Color, "spaceX12", 12, "", false, ""},
      {Mode::Color, "spacer", 0, "", false, ""},
      {Mode::Color, "spacer|bold", 0, "", false, ""},
      {Mode::Color, "space=abc", 0, "", false, ""},
      {Mode::Color, "space=-3", -3, "", false, ""},
      {Mode::Color, "space=+7", 7, "", false, ""},
      {Mode::Color, "space", 0, "", false, ""},
      {Mode::Color, "space|bold", 0, "", false, ""},
      {Mode::Color, "space=", 0, "", false, ""},
      // A colour of the table comes before the width rule.
      {Mode::Color, "spacey|bold", 0, spacey + "\x1b[1m", false, ""},
      {Mode::Color, "red|red", 0, red + red, false, ""},
      {Mode::Color, "red|blue", 0, red + blue, false, ""},
      {Mode::Color, "italic|bold", 0, "\x1b[3m\x1b[1m", false, ""},
      {Mode::Color, "red|bold|nouwu", 0, red + "\x1b[1m", true, ""},
      {Mode::Color, "*", 0, "", false, ""},
      {Mode::Color, "Bold", 0, "", false, "Unknown format code:  Bold\n"},
      {Mode::Color, "", 0, "", false, "Unknown format code:  \n"},
      {Mode::Color, "red|", 0, red, false, "Unknown format code:  \n"},
      {Mode::Color, "red||bold", 0, red + "\x1b[1m", false, "Unknown format code:  \n"},
      {Mode::Color, "cyan|x", 0, "", false,
       "Unknown format code:  cyan\nUnknown format code:  x\n"},
      // Without colour output colour names fall through, silently.
      {Mode::NoColor, "red|bold", 0, "\x1b[1m", false, ""},
      {Mode::NoColor, "Bold|pink", 0, "", false, ""},
      {Mode::NoColor, "spacey|bold", 0, "", false, ""},
      {Mode::NoColor, "italic|nouwu", 0, "\x1b[3m", true, ""},
      // The 16-colour mode never reports.
      {Mode::Sixteen, "cyan|Bold|", 0, "", false, ""},
      {Mode::Sixteen, "white|space=12", 12, white, false, ""},
  };
  for (const Case& c : cases) {
    SetMode(c.mode);
    ClearCaptured();
    utils::Format f = utils::parseFormat(c.format);
    SCOPED_TRACE(std::string(c.format));
    EXPECT_EQ(f.spaces, c.spaces);
    EXPECT_EQ(f.colorFormat, c.colorFormat);
    EXPECT_EQ(f.noUwuOverride, c.noUwu);
    EXPECT_EQ(f.oldcolorFormat, 0);
    EXPECT_EQ(Stderr(), c.diagnostic);
    EXPECT_EQ(Stdout(), "");
  }
}

TEST_F(SegmentsTest, CutePrintOnAnOpenLine) {
  struct Case {
    Mode mode;
    bool uwu;
    std::string_view message;
    std::string_view format;
    std::string expected;
  };
  const std::string red(kRed), white(kWhite);
  const Case cases[] = {
      {Mode::Color, true, "uptime:", "white|space=12", white + "uptime:\x1b[0m     "},
      {Mode::Color, true, "terminal:", "white|space=12", white + "tewminaw:\x1b[0m   "},
      {Mode::Color, true, "/", "white", white + "/\x1b[0m"},
      {Mode::Color, true, "Hello", "red|bold|nouwu", red + "\x1b[1mHello\x1b[0m"},
      {Mode::Color, true, "abcdefgh", "space=4", "abcdefgh\x1b[0m"},
      {Mode::Color, true, "ab", "space=-3", "ab\x1b[0m"},
      // Widths at the int64 limits: no padding, and the cap for the huge one.
      {Mode::Color, true, "ab", "space=-99999999999999999999", "ab\x1b[0m"},
      {Mode::Color, true, "ab", "space=99999999999999999999", "ab\x1b[0m" + std::string(4096, ' ')},
      // Padding counts bytes after the transform.
      {Mode::Color, true, "\xc3\xa9", "space=4", "\xc3\xa9\x1b[0m  "},
      {Mode::Color, true, "memory:", "space=12", "memOwOwy:\x1b[0m   "},
      {Mode::Color, false, "Terminal:", "white|space=12", white + "Terminal:\x1b[0m   "},
      {Mode::Color, true, "Terminal:", "white|nouwu|space=12", white + "Terminal:\x1b[0m   "},
      {Mode::NoColor, true, "Hi", "red|bold", "\x1b[1mhi\x1b[0m"},
      {Mode::Color, true, "", "*", "\x1b[0m"},
      // The line feed inside a text is written as it is.
      {Mode::Color, true, "a\nb", "*", "a\nb\x1b[0m"},
      // 16-colour mode: bold and a basic colour around the text, no width, no reset code
      // (which colour: SixteenColorCodes below).
      {Mode::Sixteen, true, "uptime:", "white|space=12", "\x1b[1;37muptime:\x1b[m"},
      {Mode::Sixteen, true, "terminal:", "white|space=12", "\x1b[1;37mtewminaw:\x1b[m"},
      // No name found, or no colour output: the text alone, never lost.
      {Mode::Sixteen, true, "Kernel", "bold", "kewnew"},
      {Mode::Sixteen, true, "Kernel", "nouwu|space=12", "Kernel"},
  };
  for (const Case& c : cases) {
    SetMode(c.mode);
    utils::shoulduwuify = c.uwu;
    utils::isInProgressLine = true;
    ClearCaptured();
    SCOPED_TRACE(std::string(c.message) + " / " + std::string(c.format));
    utils::CutePrint(c.message, c.format);
    EXPECT_EQ(Stdout(), c.expected);
    // One segment, one write.
    EXPECT_EQ(capturedPieces.size(), 1u);
  }
}

// The 16-colour code of a specifier: the first of black, red, green, yellow, blue, magenta,
// cyan, white and "*" (in that order) found anywhere in it, wherever it stands there.
TEST_F(SegmentsTest, SixteenColorCodes) {
  struct Case {
    std::string_view format;
    std::string_view code;
  };
  const Case cases[] = {
      {"black", "30"}, {"red", "31"},  {"green", "32"}, {"yellow", "33"}, {"blue", "34"},
      {"magenta", "35"}, {"cyan", "36"}, {"white", "37"}, {"*", "37"},
      // Each name wins over the one after it in the order, even when written later.
      {"red|black", "30"}, {"green|red", "31"}, {"yellow|green", "32"}, {"blue|yellow", "33"},
      {"magenta|blue", "34"}, {"cyan|magenta", "35"}, {"white|cyan", "36"}, {"*|red", "31"},
      {"red|blue", "31"}, {"blue|red", "31"}, {"bold|yellow", "33"},
      // Found inside other words too.
      {"lightred", "31"}, {"whitespace", "37"},
  };
  SetMode(Mode::Sixteen);
  for (const Case& c : cases) {
    utils::isInProgressLine = true;
    ClearCaptured();
    utils::CutePrint("x", c.format);
    EXPECT_EQ(Stdout(), "\x1b[1;" + std::string(c.code) + "mx\x1b[m") << c.format;
  }
}

TEST_F(SegmentsTest, NoColorInSixteenColorModeIsPlainText) {
  SetMode(Mode::Sixteen);
  utils::hascolor = false;
  utils::isInProgressLine = true;
  utils::CutePrint("Hello World", "red|bold");
  EXPECT_EQ(Stdout(), "hello world");
}

TEST_F(SegmentsTest, PaddingIsCapped) {
  struct Case {
    std::string_view format;
    std::size_t blanks;
  };
  const Case cases[] = {
      {"space=4097", 4095},
      {"space=4098", 4096},
      {"space=4099", 4096},
      {"space=123456789012", 4096},
      {"space=99999999999999999999999", 4096},
  };
  static_assert(utils::maxPadding == 4096);
  for (const Case& c : cases) {
    utils::isInProgressLine = true;
    ClearCaptured();
    utils::CutePrint("ab", c.format);
    EXPECT_EQ(Stdout(), "ab\x1b[0m" + std::string(c.blanks, ' ')) << c.format;
  }
}

TEST_F(SegmentsTest, DiagnosticComesBetweenLogoCellAndSegment) {
  utils::measureLogo("AB");
  utils::CutePrint("Up", "Bold|white");
  ASSERT_EQ(capturedPieces.size(), 3u);
  EXPECT_EQ(capturedPieces[0].fd, 1);
  EXPECT_EQ(capturedPieces[0].text, "AB  ");
  EXPECT_EQ(capturedPieces[1].fd, 2);
  EXPECT_EQ(capturedPieces[1].text, "Unknown format code:  Bold\n");
  EXPECT_EQ(capturedPieces[2].fd, 1);
  EXPECT_EQ(capturedPieces[2].text, std::string(kWhite) + "up\x1b[0m");
}

}  // namespace
