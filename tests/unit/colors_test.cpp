#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/color_files.hpp"
#include "support/dir_entries.hpp"
#include "support/printing_fixture.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "sys/fs.hpp"
#include "sys/split.hpp"
#include "utils/colors.hpp"
#include "utils/configfolder.hpp"
#include "utils/segments.hpp"

namespace {

using testsupport::TempDir;

// A colour table's colours, (name, escape sequence) in the byte order of the names.
using Entries = std::vector<std::pair<std::string, std::string>>;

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
  const Entries normal = {
      {"blue", "\x1b[38:2::104:174:212m"},
      {"green", "\x1b[38:2::16:210:117m"},
      {"red", "\x1b[38:2::255:38:116m"},
      {"white", "\x1b[38:2::250:253:255m"},
  };
  const Entries sixteen = {
      {"blue", "\x1b[38:2::0:0:255m"},
      {"green", "\x1b[38:2::0:255:0m"},
      {"red", "\x1b[38:2::255:0:0m"},
      {"white", "\x1b[38:2::255:255:255m"},
  };
  EXPECT_EQ(utils::parseColors(utils::defaultColorText).Entries(), normal);
  EXPECT_EQ(utils::parseColors(utils::defaultColorText16).Entries(), sixteen);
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
    std::optional<std::string> found = table.Find(c.name);
    if (c.sequence.empty()) {
      EXPECT_FALSE(found.has_value()) << '"' << c.text << '"';
    } else {
      ASSERT_TRUE(found.has_value()) << '"' << c.text << '"';
      EXPECT_EQ(*found, c.sequence) << '"' << c.text << '"';
    }
  }
  EXPECT_TRUE(utils::parseColors("").empty());
  EXPECT_EQ(utils::parseColors("a 1 2 3\n\nb 4 5 6\n").size(), 2u);
}

// "c" and the number `i`.
std::string NumberedName(std::size_t i) {
  std::string name = "c";
  name += std::to_string(i);
  return name;
}

TEST(ParseColors, EveryNameOfALargeFileIsFoundAndTheLastLineWins) {
  std::string text;
  for (std::size_t i = 0; i < 5000; ++i) text += NumberedName(i) + " " + std::to_string(i) + " 1 2\n";
  text += "c42 7 7 7\n";
  utils::ColorTable table = utils::parseColors(text);
  EXPECT_EQ(table.size(), 5000u);
  for (std::size_t i = 0; i < 5000; ++i) {
    std::string expected = i == 42 ? "\x1b[38:2::7:7:7m" : "\x1b[38:2::" + std::to_string(i) + ":1:2m";
    EXPECT_EQ(table.Find(NumberedName(i)), expected) << i;
  }
  EXPECT_FALSE(table.Find("c5000").has_value());
  EXPECT_FALSE(table.Find("c").has_value());
}

// Names in the order, or with the hashes, that cost most in a hash index or a naive sort,
// and several lines per name, of which the last must still win.
struct CostCase {
  const char* name;
  std::string (*text)(std::size_t bytes);
};

void PrintTo(const CostCase& c, std::ostream* stream) { *stream << c.name; }

std::string Numbered(std::size_t bytes, bool descending) {
  return testsupport::ColorLines(bytes, [&](std::size_t i) { return NumberedName(descending ? 99999999 - i : i); });
}

const CostCase kCostCases[] = {
    {"Ascending", [](std::size_t bytes) { return Numbered(bytes, false); }},
    {"Descending", [](std::size_t bytes) { return Numbered(bytes, true); }},
    {"Random",
     [](std::size_t bytes) {
       std::mt19937_64 random(20261220);
       return testsupport::ColorLines(bytes, [&](std::size_t) { return "r" + std::to_string(random()); });
     }},
    {"CollidingInAHashIndex", testsupport::CollidingColorLines},
    {"LongSharedPrefix",
     [](std::size_t bytes) {
       return testsupport::ColorLines(bytes, [](std::size_t i) { return std::string(200, 'p') + std::to_string(i); });
     }},
    {"EveryNameFourTimes",
     [](std::size_t bytes) {
       return testsupport::ColorLines(bytes, [bytes](std::size_t i) { return NumberedName(i % (bytes / 64)); });
     }},
};

class ColorTableCost : public ::testing::TestWithParam<CostCase> {};

// Counted in name comparisons, the cost can't be steered by the file: n log n to build from n
// lines, log n per lookup, for a kilobyte and for the largest colour file read.
TEST_P(ColorTableCost, BuildingIsNLogNAndALookupLogN) {
  for (std::size_t bytes : {std::size_t{1024}, sys::kMaxFileBytes}) {
    std::string text = GetParam().text(bytes);
    std::vector<std::string_view> lines;
    for (std::string_view line : sys::Split(text, '\n')) {
      if (!line.empty()) lines.push_back(line);
    }
    const double n = static_cast<double>(lines.size());
    const double logN = std::ceil(std::log2(n));
    utils::ColorTable table = utils::parseColors(text);
    EXPECT_LE(static_cast<double>(table.comparisons()), n * (logN + 2)) << bytes << " bytes";
    // The last line of each name is the one found, at log n per lookup.
    std::size_t before = table.comparisons();
    std::map<std::string_view, std::string_view> last;
    for (std::string_view line : lines) last[line.substr(0, line.find(' '))] = line;
    for (const auto& [name, line] : last) {
      std::string_view red = line.substr(name.size() + 1);
      red = red.substr(0, red.find(' '));
      ASSERT_EQ(table.Find(name), "\x1b[38:2::" + std::string(red) + ":2:3m") << name;
    }
    EXPECT_LE(static_cast<double>(table.comparisons() - before),
              static_cast<double>(last.size()) * (logN + 2)) << bytes << " bytes";
    EXPECT_EQ(table.size(), last.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Names, ColorTableCost, ::testing::ValuesIn(kCostCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A private HOME whose colour-file paths and start-up queries are taken the way the program
// takes them before anything is created.
class InitcolorTest : public testsupport::PrintingTest {
 protected:
  void MakeConfig() const { ASSERT_EQ(mkdir((home_.path() + "/.config").c_str(), 0777), 0); }
  void MakeFolder() const {
    ASSERT_EQ(mkdir((home_.path() + "/.config/glimmerpaw").c_str(), 0777), 0);
  }
  std::string ColorFile() const { return home_.Read(".config/glimmerpaw/colors"); }

  TempDir home_;
  testsupport::ScopedEnv homeEnv_{"HOME", home_.path()};
  testsupport::ScopedEnv xdgEnv_{"XDG_CONFIG_HOME", std::nullopt};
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
  EXPECT_EQ(utils::colors.Entries(), (Entries{{"pink", "\x1b[38:2::1:2:3m"}}));
  EXPECT_FALSE(utils::colorFileCreated);
}

TEST_F(InitcolorTest, NoColorConfUsesTheDefaultTextAndLeavesTheFile) {
  MakeConfig();
  MakeFolder();
  home_.Write(".config/glimmerpaw/colors", "pink 1 2 3\n");
  utils::Defaultcolor = true;
  utils::Init();
  utils::Initcolor();
  EXPECT_FALSE(utils::colors.Find("pink").has_value());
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
  EXPECT_TRUE(sys::IsMissing(sys::QueryStatusAt(AT_FDCWD, home_.path() + "/.config")));
}

TEST_F(InitcolorTest, FileAppearingAfterTheStartupQueryIsNeverTouched) {
  MakeConfig();
  MakeFolder();
  utils::Init();  // finds the colour file missing
  home_.Write(".config/glimmerpaw/colors", "mine 1 2 3");
  utils::Initcolor();
  EXPECT_EQ(ColorFile(), "mine 1 2 3");
  EXPECT_EQ(utils::colors.Entries(), (Entries{{"mine", "\x1b[38:2::1:2:3m"}}));
  EXPECT_FALSE(utils::colorFileCreated);
}

// What the first segment of a run does to the colour file, by mode and by what the run found
// at start-up; a later segment never writes it again, even after someone has edited it.
using ColorFileTest = testsupport::PrintingTest;

TEST_F(ColorFileTest, OnlySixteenColorModeWritesItAndOnlyWhenFoundMissing) {
  enum class Home { Bare, Config, Folder, ColorFile };  // what exists when the run starts
  enum class Later { Nothing, MakeFolders, RemoveFile };  // what happens after Initcolor
  struct Case {
    std::string_view name;
    Home home;
    bool appearsAfterStartup;  // "mine 1 2 3" written between the start-up query and Initcolor
    Later afterInitcolor;
    bool sixteen;
    bool hascolor;
    std::string_view format;
    std::optional<std::string_view> before;  // the file before the first segment; nullopt: none
    std::optional<std::string_view> after;   // and after it
  };
  const Case cases[] = {
      {"made by this run: rewritten, with or without colour output", Home::Config, false,
       Later::Nothing, true, false, "bold", utils::defaultColorText, utils::defaultColorText16},
      {"Initcolor could not make it: not sought by name again", Home::Bare, false,
       Later::MakeFolders, true, true, "red", std::nullopt, std::nullopt},
      {"found at start-up: left", Home::ColorFile, false, Later::Nothing, true, true, "red",
       "red 1 2 3", "red 1 2 3"},
      {"found at start-up and removed since: not made", Home::ColorFile, false, Later::RemoveFile,
       true, true, "red", std::nullopt, std::nullopt},
      {"appeared after the start-up query: left", Home::Folder, true, Later::Nothing, true, true,
       "red", "mine 1 2 3", "mine 1 2 3"},
      {"24-bit mode: never rewritten", Home::Config, false, Later::Nothing, false, true, "red",
       utils::defaultColorText, utils::defaultColorText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    TempDir home;
    testsupport::ScopedEnv homeEnv("HOME", home.path());
    testsupport::ScopedEnv xdgEnv("XDG_CONFIG_HOME", std::nullopt);
    auto makeFolders = [&](bool folder) {
      ASSERT_EQ(mkdir((home.path() + "/.config").c_str(), 0777), 0);
      if (folder) {
        ASSERT_EQ(mkdir((home.path() + "/.config/glimmerpaw").c_str(), 0777), 0);
      }
    };
    const std::string file = home.path() + "/.config/glimmerpaw/colors";
    auto contents = [&]() -> std::optional<std::string> {
      if (sys::IsMissing(sys::QueryStatusAt(AT_FDCWD, file))) return std::nullopt;
      return home.Read(".config/glimmerpaw/colors");
    };
    if (c.home != Home::Bare) makeFolders(c.home != Home::Config);
    if (c.home == Home::ColorFile) home.Write(".config/glimmerpaw/colors", "red 1 2 3");
    utils::ResetRunState();
    utils::Init();
    if (c.appearsAfterStartup) home.Write(".config/glimmerpaw/colors", "mine 1 2 3");
    utils::Initcolor();
    if (c.afterInitcolor == Later::MakeFolders) makeFolders(true);
    if (c.afterInitcolor == Later::RemoveFile) {
      ASSERT_EQ(unlink(file.c_str()), 0);
    }
    utils::colorold = c.sixteen;
    utils::hascolor = c.hascolor;
    EXPECT_EQ(contents(), c.before);
    utils::CutePrint("x", c.format);
    EXPECT_EQ(contents(), c.after);
    home.Write(".config/glimmerpaw/colors", "later 1 2 3");
    utils::CutePrint("y", "red");
    EXPECT_EQ(contents(), "later 1 2 3");
  }
}

// The folder is swapped for a link to another folder after start-up: the 16-colour rewrite
// still goes to the folder the run opened, and the other folder's colour file is untouched.
TEST_F(InitcolorTest, SixteenColorRewriteNeverFollowsAFolderSwappedForALink) {
  MakeConfig();
  TempDir elsewhere;
  elsewhere.Write("colors", "theirs 1 2 3");
  utils::Init();
  utils::Initcolor();  // makes the folder and the colour file
  ASSERT_TRUE(utils::colorFileCreated);
  const std::string folder = home_.path() + "/.config/glimmerpaw";
  ASSERT_EQ(rename(folder.c_str(), (folder + ".moved").c_str()), 0);
  ASSERT_EQ(symlink(elsewhere.path().c_str(), folder.c_str()), 0);
  utils::colorold = true;
  utils::CutePrint("x", "red");
  EXPECT_EQ(elsewhere.Read("colors"), "theirs 1 2 3");
  EXPECT_EQ(home_.Read(".config/glimmerpaw.moved/colors"), utils::defaultColorText16);
}

// XDG_CONFIG_HOME moves the folder; the old one serves while the new one does not exist.
TEST_F(InitcolorTest, XdgConfigHomeChoosesTheFolderAndTheOldOneServesUntilItExists) {
  MakeConfig();
  MakeFolder();
  home_.Write(".config/glimmerpaw/colors", "old 1 2 3");
  TempDir xdg;
  testsupport::ScopedEnv xdgEnv("XDG_CONFIG_HOME", xdg.path());
  utils::Init();
  utils::Initcolor();
  EXPECT_EQ(utils::folderconf, home_.path() + "/.config/glimmerpaw");
  EXPECT_TRUE(utils::colors.Find("old").has_value());
  EXPECT_EQ(testsupport::Entries(xdg.path()), std::set<std::string>{});

  ASSERT_EQ(mkdir((xdg.path() + "/glimmerpaw").c_str(), 0755), 0);
  utils::ResetRunState();
  utils::Init();
  utils::Initcolor();
  EXPECT_EQ(utils::folderconf, xdg.path() + "/glimmerpaw");
  EXPECT_EQ(xdg.Read("glimmerpaw/colors"), utils::defaultColorText);
  EXPECT_EQ(ColorFile(), "old 1 2 3");
}

}  // namespace
