// The banner's output as a terminal receives it: diagnostics interleaved in time order, the
// 16-colour colour file across runs, and the framing of picture mode.
#include <gmock/gmock.h>
#include <algorithm>
#include <gtest/gtest.h>

#include "harness.hpp"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

class OutputTest : public e2e::SandboxTest {};

TEST_F(OutputTest, DiagnosticsInterleaveWithTheBannerInTimeOrder) {
  e2e::Run run;
  run.homeFiles[".config/glimmerpaw/conf"] = "print white one\nprintln Bogus two\nprintln white three";
  run.args = {"--noascii", "--nouwu"};
  run.mergeOutput = true;
  e2e::Result result = e2e::RunGlimmerpaw(run);
  ASSERT_EQ(result.status, 0) << result;
  const std::string white = "\x1b[38:2::250:253:255m";
  EXPECT_EQ(result.merged, "  " + white + "one\x1b[0m" +
                               "Unknown format code:  Bogus\n" + "two\x1b[0m\n" +
                               "  " + white + "three\x1b[0m\n");
}

TEST_F(OutputTest, SixteenColourRunWithoutAColourFileLeavesItsColoursForLaterRuns) {
  e2e::Run first;
  first.homeDirs.clear();
  first.homeFiles[".config/glimmerpaw/conf"] = "println red x";
  first.args = {"--16color", "--noascii"};
  e2e::Result one = e2e::RunGlimmerpaw(first);
  ASSERT_EQ(one.status, 0) << one;
  EXPECT_EQ(one.out, "  \x1b[1;31mx\x1b[m\n");
  std::optional<std::string> colors = one.ReadHome(".config/glimmerpaw/colors");
  ASSERT_EQ(colors, "red 255 0 0 \ngreen 0 255 0\nblue 0 0 255\nwhite 255 255 255");

  // The next run, in 24-bit mode, loads what the 16-colour run left.
  e2e::Run second;
  second.homeFiles[".config/glimmerpaw/conf"] = "println red x";
  second.homeFiles[".config/glimmerpaw/colors"] = *colors;
  second.args = {"--noascii"};
  e2e::Result two = e2e::RunGlimmerpaw(second);
  EXPECT_EQ(two.out, "  \x1b[38:2::255:0:0mx\x1b[0m\n") << two;
  EXPECT_EQ(two.ReadHome(".config/glimmerpaw/colors"), colors);
}

TEST_F(OutputTest, SixteenColourModeNeverRewritesAColourFileOfTheUsers) {
  e2e::Run run;
  run.homeFiles[".config/glimmerpaw/colors"] = "red 1 2 3";
  run.homeFiles[".config/glimmerpaw/conf"] = "println red x";
  run.args = {"--16color", "--noascii"};
  e2e::Result result = e2e::RunGlimmerpaw(run);
  EXPECT_EQ(result.out, "  \x1b[1;31mx\x1b[m\n") << result;
  EXPECT_EQ(result.ReadHome(".config/glimmerpaw/colors"), "red 1 2 3");
}

TEST_F(OutputTest, PictureModeFramesTheBuiltInPicture) {
  struct Case {
    const char* distro;
    std::size_t base64Length;
    const char* ending;  // the last characters before BEL
  };
  const Case cases[] = {{"arch", 189616, ""}, {"zorp", 189616, ""}, {"ubuntu", 54048, "=="},
                        {"manjaro", 0, ""}, {"", 0, ""}};
  for (const Case& c : cases) {
    e2e::Run run;
    run.args = {"--usepng", std::string("--distro=") + c.distro, "--nouwu"};
    e2e::Result result = e2e::RunGlimmerpaw(run);
    ASSERT_EQ(result.status, 0) << result;
    // The default layout makes 8 text rows; the placeholder block 13, so 5 rows are added.
    const std::string header = "\x1b" "7\x1b[13A\x1b]1337;File=inline=1;width=12;height=12:";
    std::size_t at = result.out.find(header);
    ASSERT_NE(at, std::string::npos) << c.distro;
    std::string before = result.out.substr(0, at);
    EXPECT_EQ(std::count(before.begin(), before.end(), '\n'), 13) << c.distro;
    EXPECT_THAT(before, StartsWith(std::string(15, ' ') + "\x1b[38:2::16:210:117mglimmerpawh"));
    std::string tail = result.out.substr(at + header.size());
    ASSERT_TRUE(tail.ends_with("\a\x1b" "8")) << c.distro;
    std::string data = tail.substr(0, tail.size() - 3);
    EXPECT_EQ(data.size(), c.base64Length) << c.distro;
    EXPECT_TRUE(data.ends_with(c.ending)) << c.distro;
    EXPECT_EQ(data.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos)
        << c.distro;
    if (c.base64Length == 189616) {
      EXPECT_TRUE(data.starts_with("iVBORw0KGgo")) << "a PNG signature";
    }
  }
}

}  // namespace
