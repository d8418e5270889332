// The banner's output as a terminal receives it: diagnostics interleaved in time order, the
// 16-colour colour file across runs, and the framing of picture mode.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "harness.hpp"
#include "support/base64_decode.hpp"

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

// NO_COLOR set and not empty is --nocolor: colour names add nothing, bold, italic and the
// resets stay, in both colour modes; set but empty it changes nothing.
TEST_F(OutputTest, NoColorInTheEnvironmentIsNocolor) {
  struct Case {
    const char* name;
    std::optional<std::string> noColor;
    std::vector<std::string> args;
    std::string out;
  };
  const std::string red = "\x1b[38:2::255:38:116m";
  const Case cases[] = {
      {"unset", std::nullopt, {}, "  " + red + "\x1b[1mone\x1b[0m\x1b[3mtwo\x1b[0m\n"},
      {"empty", "", {}, "  " + red + "\x1b[1mone\x1b[0m\x1b[3mtwo\x1b[0m\n"},
      {"set", "1", {}, "  \x1b[1mone\x1b[0m\x1b[3mtwo\x1b[0m\n"},
      {"--nocolor", std::nullopt, {"--nocolor"}, "  \x1b[1mone\x1b[0m\x1b[3mtwo\x1b[0m\n"},
      {"16 colours, empty", "", {"--16color"}, "  \x1b[1;31mone\x1b[mtwo\n"},
      {"16 colours, set", "true", {"--16color"}, "  onetwo\n"},
      {"16 colours, --nocolor", std::nullopt, {"--16color", "--nocolor"}, "  onetwo\n"},
  };
  for (const Case& c : cases) {
    e2e::Run run;
    run.homeFiles[".config/glimmerpaw/conf"] = "print red|bold one\nprintln italic two";
    if (c.noColor) run.env["NO_COLOR"] = *c.noColor;
    run.args = c.args;
    run.args.insert(run.args.end(), {"--noascii", "--nouwu"});
    e2e::Result result = e2e::RunGlimmerpaw(run);
    EXPECT_EQ(result.status, 0) << c.name << result;
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(result.err, "") << c.name;
  }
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

// The picture file of the source tree, as the program has it built in.
std::string SourcePicture(const std::string& name) {
  std::ifstream in(std::string(GLIMMERPAW_SOURCE_DIR) + "/src/images/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST_F(OutputTest, PictureModeSendsTheBuiltInPictureWhole) {
  struct Case {
    const char* distro;
    const char* file;  // the picture it shows, or empty for none
  };
  const Case cases[] = {{"arch", "arch.png"}, {"zorp", "arch.png"}, {"ubuntu", "ubuntu.jpg"},
                        {"manjaro", ""},      {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distro);
    const std::string picture = *c.file != '\0' ? SourcePicture(c.file) : "";
    if (*c.file != '\0') {
      ASSERT_GT(picture.size(), 0u) << "cannot read " << c.file;
    }
    e2e::Run run;
    run.args = {"--usepng", std::string("--distro=") + c.distro, "--nouwu"};
    e2e::Result result = e2e::RunGlimmerpaw(run);
    ASSERT_EQ(result.status, 0) << result;
    // The default layout makes 8 text rows; the placeholder block 13, so 5 rows are added.
    const std::string header = "\x1b" "7\x1b[13A\x1b]1337;File=inline=1;width=12;height=12:";
    std::size_t at = result.out.find(header);
    ASSERT_NE(at, std::string::npos);
    std::string before = result.out.substr(0, at);
    EXPECT_EQ(std::count(before.begin(), before.end(), '\n'), 13);
    EXPECT_THAT(before, StartsWith(std::string(15, ' ') + "\x1b[38:2::16:210:117mglimmerpawh"));
    std::string tail = result.out.substr(at + header.size());
    ASSERT_TRUE(tail.ends_with("\a\x1b" "8"));
    std::optional<std::string> sent = testsupport::DecodeBase64(tail.substr(0, tail.size() - 3));
    ASSERT_TRUE(sent.has_value()) << "not one base64 text";
    // Compared as a flag: a failure must not print two pictures' worth of bytes.
    EXPECT_EQ(sent->size(), picture.size());
    EXPECT_TRUE(*sent == picture) << "the decoded picture differs from " << c.file;
  }
}

}  // namespace
