/*
 * Checks how utils::Initargs turns an argument list into the global flags in utils. The flags
 * belong to the whole process, so the fixture resets them before and after each test, and tests
 * that loop over cases reset them again for each one. A fake whoami supplies the user name that
 * tildes expand to. For an unknown option, ScopedSink collects the message while the test catches
 * the sys::RunEnd that ends the run.
 */
#include "utils/args.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "support/tool_path.hpp"
#include "sys/output.hpp"
#include "sys/runend.hpp"

namespace {

using testsupport::TempDir;

// Sends what Out and Err write into `written` as "FD:TEXT" pieces for the scope's lifetime.
class ScopedSink {
 public:
  // The sink captures nothing and finds the string through a static pointer, so only one
  // ScopedSink may live at a time, and `written` has to outlive it.
  explicit ScopedSink(std::string& written) {
    target_ = &written;
    sys::SetOutputSink([](int fd, std::string_view text) {
      *target_ += std::to_string(fd) + ":" + std::string(text);
    });
  }
  ~ScopedSink() { sys::SetOutputSink(nullptr); }

 private:
  static inline std::string* target_ = nullptr;
};

// Runs Initargs on the given arguments (the program name is added) from fresh flags, with a
// fake `whoami` that prints "alice".
class InitargsTest : public testsupport::ToolPathTest {
 protected:
  void SetUp() override {
    utils::ResetRunState();
    tools_.WriteScript("whoami", "echo alice\n");
    OnlyFakeTools();
  }
  void TearDown() override { utils::ResetRunState(); }

  static void Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "glimmerpaw");
    // The pointers are taken after the insert above, which may move the strings. The closing null
    // is not counted in argc.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    utils::Initargs(static_cast<int>(args.size()), argv.data());
  }

};

TEST_F(InitargsTest, SwitchesSetTheirFlags) {
  Parse({"--nouwu", "--noascii", "--usepng", "--nocolor", "--noconf", "--nocolorconf",
         "--16color", "--help"});
  EXPECT_FALSE(utils::shoulduwuify);
  EXPECT_TRUE(utils::noascii);
  EXPECT_TRUE(utils::usepng);
  EXPECT_FALSE(utils::hascolor);
  EXPECT_TRUE(utils::Defaultconf);
  EXPECT_TRUE(utils::Defaultcolor);
  EXPECT_TRUE(utils::colorold);
  EXPECT_TRUE(utils::Ishelp);
  EXPECT_FALSE(utils::Customascii);
  EXPECT_FALSE(utils::Asciiforced);
}

TEST_F(InitargsTest, NonOptionsAreIgnored) {
  Parse({"-h", "-x", "-", "help", "foo", "", "-nouwu"});
  EXPECT_TRUE(utils::shoulduwuify);
  EXPECT_FALSE(utils::Ishelp);
  EXPECT_FALSE(utils::noascii);
}

TEST_F(InitargsTest, NoArgumentsAtAll) {
  utils::Initargs(0, nullptr);
  EXPECT_TRUE(utils::shoulduwuify);
  EXPECT_TRUE(utils::hascolor);
  EXPECT_FALSE(utils::Ishelp);
}

TEST_F(InitargsTest, DistroValueIsTakenUnchangedAndLastWins) {
  Parse({"--distro="});
  EXPECT_TRUE(utils::Asciiforced);
  EXPECT_EQ(utils::Forceddistro, "");
  // There is no reset between these calls, so each one also has to replace the value left by the
  // call before.
  Parse({"--distro=arch", "--nouwu", "--distro=Arch Linux"});
  EXPECT_EQ(utils::Forceddistro, "Arch Linux");
  EXPECT_FALSE(utils::shoulduwuify);
  Parse({"--distro=--help"});
  EXPECT_EQ(utils::Forceddistro, "--help");
  EXPECT_FALSE(utils::Ishelp);
}

TEST_F(InitargsTest, AsciiPathExpandsEveryTildeToTheUsersHome) {
  // HOME points elsewhere to show that the path is built from whoami's answer and not from the
  // environment.
  testsupport::ScopedEnv home("HOME", "/somewhere/else");
  struct Case {
    std::string arg;
    std::string path;
  };
  // Each tilde is replaced wherever it stands: "~/a~b" becomes "/home/alice" + "/a" +
  // "/home/alice" + "b". "~bob" is not looked up as another user.
  const Case cases[] = {
      {"--ascii=~/logo.txt", "/home/alice/logo.txt"},
      {"--ascii=~/a~b", "/home/alice/a/home/aliceb"},
      {"--ascii=~bob/x", "/home/alicebob/x"},
      {"--ascii=/abs/logo", "/abs/logo"},
      {"--ascii=", ""},
  };
  for (const Case& c : cases) {
    utils::ResetRunState();
    Parse({"--noascii", c.arg, "--nocolor"});
    EXPECT_TRUE(utils::Customascii);
    EXPECT_EQ(utils::asciidir, c.path) << c.arg;
    EXPECT_TRUE(utils::noascii);
    EXPECT_FALSE(utils::hascolor);
  }
}

TEST_F(InitargsTest, TildeWithoutWhoamiBecomesBareHome) {
  setenv("PATH", "/nonexistent", 1);
  Parse({"--ascii=~/logo"});
  // With an empty user name, "/home/" and "/logo" meet in a double slash.
  EXPECT_EQ(utils::asciidir, "/home//logo");
}

TEST_F(InitargsTest, AsciiRunsWhoamiOnceEvenWithoutTilde) {
  // The script adds a line to `count` at each start, so a single "run" proves a single start.
  tools_.WriteScript("whoami", "echo run >> \"" + tools_.path() + "/count\"; echo alice\n");
  Parse({"--ascii="});
  EXPECT_EQ(tools_.Read("count"), "run\n");
}

TEST_F(InitargsTest, UnknownOptionsEndTheRunWithUsageStatus) {
  for (std::string arg : {"--", "--HELP", "--help=yes", "--no-uwu", "--distro", "--ascii", "--bogus"}) {
    utils::ResetRunState();
    std::string written;
    ScopedSink sink(written);
    // Stays -1 when nothing is thrown, which fails the check for 2 below.
    int status = -1;
    try {
      Parse({"--nouwu", arg, "--help"});
    } catch (const sys::RunEnd& end) {
      status = end.status;
    }
    EXPECT_EQ(status, 2) << arg;
    EXPECT_EQ(written, "2:unknown argument: " + arg + ". please run --help for help\n") << arg;
    // The arguments after the unknown one are never looked at.
    EXPECT_FALSE(utils::Ishelp) << arg;
  }
}

}  // namespace
