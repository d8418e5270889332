// The whole banner end to end: the default layout and colours on a fresh account, with
// fixture system files and fake tools, compared byte for byte with expected files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "harness.hpp"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

// The expected output stored under expected/. With GLIMMERPAW_UPDATE_EXPECTED=1 in the
// environment the file is rewritten from `actual` instead (review the diff before committing).
std::string Expected(const std::string& name, const std::string& actual) {
  std::string path = std::string(GLIMMERPAW_E2E_DIR) + "/expected/" + name;
  // In update mode the temporary stream is flushed and closed at the end of its statement, so the
  // read below sees the new bytes and the caller's comparison holds. Otherwise a missing file
  // reads as empty text.
  if (const char* update = std::getenv("GLIMMERPAW_UPDATE_EXPECTED"); update && *update == '1') {
    std::ofstream(path, std::ios::binary) << actual;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A run of the default layout with every value fixed: the fake shell reports a version, the
// terminal comes from TERM_PROGRAM.
e2e::Run DefaultRun() {
  e2e::Run run;
  run.tools["fakesh"] = "echo 'fakesh, version 5.2.15(1)-release (x86_64-pc-linux-gnu)'";
  run.env["SHELL"] = "@TOOLS@/fakesh";
  run.env["TERM_PROGRAM"] = "Konsole";
  run.env["TERM"] = "xterm-256color";
  return run;
}

class BannerTest : public e2e::SandboxTest {};

TEST_F(BannerTest, DefaultBannerWithACustomLogo) {
  e2e::Run run = DefaultRun();
  // The widest of the three rows is "( o.o )" with 7 characters, so with the 2 added to the
  // longest line the logo column is 9 wide, and the shorter rows are padded to that.
  run.homeFiles["logo.txt"] = "/\\_/\\\n( o.o )\n > ^ <";
  run.args = {"--ascii=@HOME@/logo.txt"};
  e2e::Result result = e2e::RunGlimmerpaw(run);
  ASSERT_EQ(result.status, 0) << result;
  EXPECT_EQ(result.out, Expected("default-custom-logo.out", result.out)) << result;
  EXPECT_EQ(result.err, "");
  // whoami runs once for the "--ascii=" value, then the layout's tools start together.
  ASSERT_FALSE(result.calls.empty());
  EXPECT_EQ(result.calls.front(), "whoami");
  // The matcher wants exactly these four calls in any order, so a layout that also started lspci
  // or asked for "uname -srm" would fail here.
  EXPECT_THAT(std::vector<std::string>(result.calls.begin() + 1, result.calls.end()),
              UnorderedElementsAre("whoami", "uname -n", "fakesh --version", "wmctrl -m"));
}

TEST_F(BannerTest, DefaultBannerWithABuiltInLogo) {
  e2e::Run run = DefaultRun();
  run.args = {"--distro=alpine"};
  e2e::Result result = e2e::RunGlimmerpaw(run);
  ASSERT_EQ(result.status, 0) << result;
  EXPECT_EQ(result.out, Expected("default-alpine.out", result.out)) << result;
  EXPECT_EQ(result.err, "");
}

TEST_F(BannerTest, FreshAccountGetsBothFilesWhole) {
  e2e::Run run = DefaultRun();
  // With no folders set up under HOME, the run has to make .config/ itself before its own folder
  // and files.
  run.homeDirs.clear();
  e2e::Result result = e2e::RunGlimmerpaw(run);
  ASSERT_EQ(result.status, 0) << result;
  EXPECT_THAT(result.created, ElementsAre(".config/", ".config/glimmerpaw/",
                                          ".config/glimmerpaw/colors", ".config/glimmerpaw/conf"));
  std::optional<std::string> colors = result.ReadHome(".config/glimmerpaw/colors");
  EXPECT_EQ(colors, "red 255 38 116 \ngreen 16 210 117\nblue 104 174 212\nwhite 250 253 255");
  std::optional<std::string> conf = result.ReadHome(".config/glimmerpaw/conf");
  ASSERT_TRUE(conf.has_value());
  // Size, opening and ending together pin the layout without spelling out its middle. The size
  // counts bytes, so the emoji in the first line counts as 4.
  EXPECT_EQ(conf->size(), 403u);
  EXPECT_TRUE(conf->starts_with("println green glimmerpawh \xf0\x9f\x94\xa5\ninfo white username\n"));
  EXPECT_TRUE(conf->ends_with("print white /\ninfoln blue memoryAll"));
  for (auto name : {".config/", ".config/glimmerpaw/"}) {
    std::optional<e2e::Entry> entry = result.StatHome(name);
    ASSERT_TRUE(entry.has_value()) << name;
    EXPECT_EQ(entry->mode, 0755u) << name;  // 0777 less the umask 022
  }
  EXPECT_EQ(result.StatHome(".config/glimmerpaw/conf")->mode, 0644u);
  EXPECT_THAT(result.out, HasSubstr("gwimmewpawh"));

  // The second run finds both files, leaves them as they are and prints the same banner.
  e2e::Run second = DefaultRun();
  // The comparison of the colour file above is an EXPECT and lets the test go on, so the optional
  // is checked here before it is dereferenced.
  ASSERT_TRUE(colors.has_value());
  second.homeFiles[".config/glimmerpaw/colors"] = *colors;
  second.homeFiles[".config/glimmerpaw/conf"] = *conf;
  e2e::Result again = e2e::RunGlimmerpaw(second);
  ASSERT_EQ(again.status, 0) << again;
  EXPECT_THAT(again.created, ::testing::IsEmpty());
  EXPECT_EQ(again.ReadHome(".config/glimmerpaw/colors"), colors);
  EXPECT_EQ(again.ReadHome(".config/glimmerpaw/conf"), conf);
  EXPECT_EQ(again.out, result.out);
  EXPECT_EQ(again.err, "");
}

TEST_F(BannerTest, WithoutOsReleaseTheColourFileExistsButNotTheLayout) {
  e2e::Run run = DefaultRun();
  // The failure lies between two steps: the colour file has been created by the time the missing
  // os-release ends the run, while the layout comes later and is not written. The message goes to
  // standard output, and the status is 1.
  run.Missing("/etc/os-release");
  e2e::Result result = e2e::RunGlimmerpaw(run);
  EXPECT_EQ(result.status, 1) << result;
  EXPECT_EQ(result.out, "Error: open /etc/os-release: no such file or directory\n");
  EXPECT_THAT(result.created,
              ElementsAre(".config/", ".config/glimmerpaw/", ".config/glimmerpaw/colors"));
}

TEST_F(BannerTest, NoconfPrintsTheDefaultAndKeepsTheUsersLayout) {
  e2e::Run run = DefaultRun();
  run.homeFiles[".config/glimmerpaw/conf"] = "println white mine";
  // No file called "none" is set up under HOME, so the logo is empty and the text searched below
  // comes from the layout alone.
  run.args = {"--noconf", "--ascii=@HOME@/none"};
  e2e::Result result = e2e::RunGlimmerpaw(run);
  ASSERT_EQ(result.status, 0) << result;
  EXPECT_EQ(result.ReadHome(".config/glimmerpaw/conf"), "println white mine");
  EXPECT_THAT(result.out, HasSubstr("gwimmewpawh"));
  EXPECT_THAT(result.out, ::testing::Not(HasSubstr("mine")));
}

TEST_F(BannerTest, EveryKeywordThroughFixturesAndFakeTools) {
  e2e::Run run = DefaultRun();
  // Keywords match exactly: "GPU" is known but "gpu" is not, and the blank after the last "distro"
  // makes it unknown too. The "*" format adds no colour sequence, which leaves only the reset at
  // the end of each line.
  run.homeFiles[".config/glimmerpaw/conf"] =
      "infoln * distro\ninfoln * username\ninfoln * uptime\ninfoln * hostname\n"
      "infoln * kernelname\ninfoln * GPU\ninfoln * shell\ninfoln * terminal\n"
      "infoln * memoryAll\ninfoln * memoryUsed\ninfoln * wm\ninfoln * ip\n"
      "infoln * gpu\ninfoln * distro \n";
  run.isolateNetwork = true;  // only lo, which is skipped
  run.args = {"--nouwu", "--noascii"};
  e2e::Result result = e2e::RunGlimmerpaw(run);
  ASSERT_EQ(result.status, 0) << result;
  // Each line opens with the 2 blank columns of the empty logo. The uptime stands for 3 * 3600 +
  // 25 * 60 + 45 = 12345 seconds, and the "ip" line is empty because the only interface is
  // skipped.
  EXPECT_EQ(result.out,
            "  Arch Linux\x1b[0m\n"
            "  tester\x1b[0m\n"
            "  3h 25m 45s\x1b[0m\n"
            "  testbox\x1b[0m\n"
            "  Linux 6.1.0-test x86_64\x1b[0m\n"
            "  Example Vendor Model X [Series 1]\x1b[0m\n"
            "  fakesh 5.2.15\x1b[0m\n"
            "  Konsole\x1b[0m\n"
            "  15935MiB\x1b[0m\n"
            "  6290MiB\x1b[0m\n"
            "  testwm\x1b[0m\n"
            "  \x1b[0m\n"
            "  {UNKNOWN KEYWORD: gpu}\x1b[0m\n"
            "  {UNKNOWN KEYWORD: distro }\x1b[0m\n")
      << result;
  EXPECT_THAT(result.calls, UnorderedElementsAre("whoami", "uname -n", "uname -srm", "lspci -v",
                                                 "fakesh --version", "wmctrl -m"));
}

TEST_F(BannerTest, ForcedDistroIsShownAsGiven) {
  e2e::Run run = DefaultRun();
  run.homeFiles[".config/glimmerpaw/conf"] = "infoln * distro";
  // The result depends on --nouwu: both words have three letters, and the transform would at least
  // lower-case them. The blank is part of the one argument and has to survive into the banner.
  run.args = {"--distro=Foo Bar", "--nouwu", "--noascii"};
  e2e::Result result = e2e::RunGlimmerpaw(run);
  EXPECT_EQ(result.out, "  Foo Bar\x1b[0m\n") << result;
}

}  // namespace
