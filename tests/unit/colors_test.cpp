#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <limits>
#include <string>

#include "constants/constants.hpp"
#include "support/printing_fixture.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "sys/fs.hpp"

namespace {

using testsupport::TempDir;

TEST(Rgb, WritesTheColonFormUnclamped) {
  struct Case {
    std::int64_t r, g, b;
    std::string_view sequence;
  };
  const Case cases[] = {
      {255, 38, 116, "\x1b[38:2::255:38:116m"},
      {0, 0, 0, "\x1b[38:2::0:0:0m"},
      {300, -1, 0, "\x1b[38:2::300:-1:0m"},
      {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), 7,
       "\x1b[38:2::-9223372036854775808:9223372036854775807:7m"},
  };
  for (const Case& c : cases) EXPECT_EQ(utils::rgb(c.r, c.g, c.b), c.sequence);
}

TEST(DefaultColorTexts, AreTheBytesWrittenToTheFile) {
  EXPECT_EQ(utils::defaultColorText.size(), 67u);
  EXPECT_EQ(utils::defaultColorText16.size(), 57u);
  const utils::ColorTable normal = {
      {"red", "\x1b[38:2::255:38:116m"},
      {"green", "\x1b[38:2::16:210:117m"},
      {"blue", "\x1b[38:2::104:174:212m"},
      {"white", "\x1b[38:2::250:253:255m"},
  };
  const utils::ColorTable sixteen = {
      {"red", "\x1b[38:2::255:0:0m"},
      {"green", "\x1b[38:2::0:255:0m"},
      {"blue", "\x1b[38:2::0:0:255m"},
      {"white", "\x1b[38:2::255:255:255m"},
  };
  EXPECT_EQ(utils::parseColors(utils::defaultColorText), normal);
  EXPECT_EQ(utils::parseColors(utils::defaultColorText16), sixteen);
}

TEST(ColorMap, SearchOrderAndCodes) {
  const std::string_view names[] = {"black", "red",  "green", "yellow", "blue",
                                    "magenta", "cyan", "white", "*"};
  const std::string_view codes[] = {"30", "31", "32", "33", "34", "35", "36", "37", "37"};
  ASSERT_EQ(constants::Color_map.size(), std::size(names));
  for (std::size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(constants::Color_map[i].name, names[i]);
    EXPECT_EQ(constants::Color_map[i].code, codes[i]);
  }
}

TEST(ParseColors, FileQuirks) {
  struct Case {
    std::string_view text;
    std::string_view name;
    std::string_view sequence;  // empty: the name must not be defined
  };
  const Case cases[] = {
      // The carriage return belongs to the last field, which then is no number.
      {"green 16 210 117\r\n", "green", "\x1b[38:2::16:210:0m"},
      // A blank after the last number leaves an ignored fifth field.
      {"red 255 38 116 \n", "red", "\x1b[38:2::255:38:116m"},
      // Two blanks make an empty field and shift the others.
      {"red  255 38 116", "red", "\x1b[38:2::0:255:38m"},
      {"red 300 -1 0", "red", "\x1b[38:2::300:-1:0m"},
      {"red +5 -0 9 extra fields", "red", "\x1b[38:2::5:0:9m"},
      {" 1 2 3", "", "\x1b[38:2::1:2:3m"},
      {"red 1 1 1\nred 2 2 2", "red", "\x1b[38:2::2:2:2m"},
      {"Red 1 2 3", "red", ""},
      {"red 99999999999999999999 0 0", "red", "\x1b[38:2::9223372036854775807:0:0m"},
      // Fewer than four fields: the missing numbers count as 0, the name is still set.
      {"red 255 38", "red", "\x1b[38:2::255:38:0m"},
      {"pink", "pink", "\x1b[38:2::0:0:0m"},
      {"\r", "\r", "\x1b[38:2::0:0:0m"},
      {"\n\n", "", ""},
  };
  for (const Case& c : cases) {
    utils::ColorTable table = utils::parseColors(c.text);
    auto found = table.find(std::string(c.name));
    if (c.sequence.empty()) {
      EXPECT_EQ(found, table.end()) << '"' << c.text << '"';
    } else {
      ASSERT_NE(found, table.end()) << '"' << c.text << '"';
      EXPECT_EQ(found->second, c.sequence) << '"' << c.text << '"';
    }
  }
  EXPECT_TRUE(utils::parseColors("").empty());
  EXPECT_EQ(utils::parseColors("a 1 2 3\n\nb 4 5 6\n").size(), 2u);
}

// A private HOME whose colour-file paths and start-up queries are taken the way the program
// takes them before anything is created.
class InitcolorTest : public testsupport::PrintingTest {
 protected:
  void MakeConfig() const { ASSERT_EQ(mkdir((home_.path() + "/.config").c_str(), 0777), 0); }
  void MakeFolder() const {
    ASSERT_EQ(mkdir((home_.path() + "/.config/glimmerpaw").c_str(), 0777), 0);
  }
  std::string ColorFile() const { return home_.Read(".config/glimmerpaw/colors"); }
  bool ColorFileExists() const {
    return sys::QueryStatus(home_.path() + "/.config/glimmerpaw/colors") == 0;
  }

  TempDir home_;
  testsupport::ScopedEnv homeEnv_{"HOME", home_.path()};
};

TEST_F(InitcolorTest, FreshAccountGetsFolderFileAndDefaultColors) {
  MakeConfig();
  utils::Init();
  EXPECT_EQ(utils::colorconf, home_.path() + "/.config/glimmerpaw/colors");
  mode_t old = umask(027);
  utils::Initcolor();
  umask(old);
  EXPECT_EQ(ColorFile(), utils::defaultColorText);
  struct stat st;
  ASSERT_EQ(stat(utils::colorconf.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ASSERT_EQ(stat(utils::folderconf.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0750u);
  EXPECT_EQ(utils::colors, utils::parseColors(utils::defaultColorText));
  EXPECT_TRUE(utils::colorFileCreated);
}

TEST_F(InitcolorTest, ExistingFileIsOnlyRead) {
  MakeConfig();
  MakeFolder();
  home_.Write(".config/glimmerpaw/colors", "pink 1 2 3\n");
  utils::Init();
  utils::Initcolor();
  EXPECT_EQ(ColorFile(), "pink 1 2 3\n");
  EXPECT_EQ(utils::colors, (utils::ColorTable{{"pink", "\x1b[38:2::1:2:3m"}}));
  EXPECT_FALSE(utils::colorFileCreated);
}

TEST_F(InitcolorTest, NoColorConfUsesTheDefaultTextAndLeavesTheFile) {
  MakeConfig();
  MakeFolder();
  home_.Write(".config/glimmerpaw/colors", "pink 1 2 3\n");
  utils::Defaultcolor = true;
  utils::Init();
  utils::Initcolor();
  EXPECT_EQ(utils::colors.count("pink"), 0u);
  EXPECT_EQ(utils::colors, utils::parseColors(utils::defaultColorText));
  EXPECT_EQ(ColorFile(), "pink 1 2 3\n");
}

TEST_F(InitcolorTest, UnreadableFileGivesAnEmptyTable) {
  MakeConfig();
  MakeFolder();
  ASSERT_EQ(mkdir((home_.path() + "/.config/glimmerpaw/colors").c_str(), 0777), 0);
  utils::Init();
  utils::Initcolor();
  EXPECT_TRUE(utils::colors.empty());
}

TEST_F(InitcolorTest, MissingParentsLeaveNothingBehind) {
  utils::Init();  // no $HOME/.config: the folder can't be made one level at a time
  utils::Initcolor();
  EXPECT_TRUE(utils::colors.empty());
  EXPECT_FALSE(utils::colorFileCreated);
  EXPECT_TRUE(sys::IsMissing(sys::QueryStatus(home_.path() + "/.config")));
}

TEST_F(InitcolorTest, FileAppearingAfterTheStartupQueryIsNeverTouched) {
  MakeConfig();
  MakeFolder();
  utils::Init();  // finds the colour file missing
  home_.Write(".config/glimmerpaw/colors", "mine 1 2 3");
  utils::Initcolor();
  EXPECT_EQ(ColorFile(), "mine 1 2 3");
  EXPECT_EQ(utils::colors, (utils::ColorTable{{"mine", "\x1b[38:2::1:2:3m"}}));
  EXPECT_FALSE(utils::colorFileCreated);

  // Nor does the 16-colour mode write over a file this run did not make.
  utils::colorold = true;
  utils::CutePrint("x", "red");
  EXPECT_EQ(ColorFile(), "mine 1 2 3");
}

TEST_F(InitcolorTest, SixteenColorModeRewritesTheFileThisRunCreated) {
  MakeConfig();
  utils::Init();
  utils::Initcolor();
  ASSERT_EQ(ColorFile(), utils::defaultColorText);
  utils::colorold = true;
  utils::hascolor = false;  // the rewrite does not depend on colour output
  utils::CutePrint("x", "bold");
  EXPECT_EQ(ColorFile(), utils::defaultColorText16);
  // Someone edits it during the run: the rewrite was made once and is not repeated.
  home_.Write(".config/glimmerpaw/colors", "later 1 2 3");
  utils::CutePrint("y", "red");
  EXPECT_EQ(ColorFile(), "later 1 2 3");
}

TEST_F(InitcolorTest, SixteenColorModeCreatesTheFileWhenInitcolorCouldNot) {
  utils::Init();
  utils::Initcolor();  // no $HOME/.config yet: neither folder nor file can be made
  ASSERT_FALSE(utils::colorFileCreated);
  MakeConfig();
  MakeFolder();
  utils::colorold = true;
  utils::CutePrint("x", "red");
  EXPECT_EQ(ColorFile(), utils::defaultColorText16);
}

TEST_F(InitcolorTest, SixteenColorModeLeavesAFileFoundAtStartup) {
  MakeConfig();
  MakeFolder();
  home_.Write(".config/glimmerpaw/colors", "red 1 2 3");
  utils::Init();
  utils::Initcolor();
  utils::colorold = true;
  utils::CutePrint("x", "red");
  EXPECT_EQ(ColorFile(), "red 1 2 3");
}

TEST_F(InitcolorTest, TwentyFourBitModeNeverRewrites) {
  MakeConfig();
  utils::Init();
  utils::Initcolor();
  utils::CutePrint("x", "red");
  EXPECT_EQ(ColorFile(), utils::defaultColorText);
}

}  // namespace
