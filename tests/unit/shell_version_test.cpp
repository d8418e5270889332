/*
 * Checks how a version number is cut out of a program's output, and how a shell given by path, by
 * bare name or through SHELL is asked for it. The fixture writes fake shells as scripts into a
 * tool directory, so the expected values do not depend on the shells the machine has. Some scripts
 * leave traces in files, which the tests read to see what ran and with which arguments.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include "data/data.hpp"
#include "main.hpp"
#include "support/dir_entries.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "support/tool_path.hpp"

namespace {

TEST(ExtractVersion, FirstRunOfDigitsAndDots) {
  struct Case {
    std::string_view output;
    std::string_view version;
  };
  // A run starts at a digit, so ".5" gives "5", and a second dot in a row ends it: "1..2" gives
  // "1.". The first run wins even inside a word, hence "86" from "x86_64 5.9".
  const Case cases[] = {
      {"GNU bash, version 5.2.15(1)-release (x86_64-pc-linux-gnu)\nCopyright (C) 2022\n",
       "5.2.15"},
      {"zsh 5.9 (x86_64-debian-linux-gnu)\n", "5.9"},
      {"fish, version 3.6.0\n", "3.6.0"},
      {"5.9", "5.9"},
      {"v1.2.3.4.5.6.7 build 8\n", "1.2.3.4.5.6.7"},
      {"version 5.\n", "5."},
      {"1..2\n", "1."},
      {".5\n", "5"},
      {"no digits here\nnone here either\n", ""},
      {"", ""},
      {"tcsh-ish shell\n\nrelease 6.24.07 (Astron)\n", "6.24.07"},
      {"x86_64 5.9\n", "86"},
  };
  for (const Case& c : cases) EXPECT_EQ(data::ExtractVersion(c.output), c.version) << c.output;
}

// getShellVersion with fake shells on PATH. A fake "bash" logs any call: the shell's value
// must never be handed to one.
class ShellVersionTest : public testsupport::ToolPathTest {
 protected:
  void SetUp() override {
    tools_.WriteScript("bash", "echo \"$@\" >> '" + tools_.path() + "/bash-ran'\n");
    // Moves to a fresh directory so that a relative `touch X` would leave its file where a test
    // can list it.
    ASSERT_EQ(chdir(work_.path().c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(oldCwd_.c_str()), 0);
    EXPECT_EQ(tools_.Read("bash-ran"), "");
  }

  static std::string CurrentDir() {
    char* name = get_current_dir_name();
    std::string dir = name != nullptr ? name : "/";
    std::free(name);
    return dir;
  }

  // Initialised during construction, before SetUp changes the directory, so it names the place
  // TearDown returns to.
  std::string oldCwd_ = CurrentDir();
  testsupport::TempDir work_;
};

TEST_F(ShellVersionTest, RunsTheShellWithVersionOnly) {
  // printf reuses its format for every argument, so one run appends the argument count and then
  // the arguments: "1|--version|".
  tools_.WriteScript("myzsh",
                     "printf '%s|' \"$#\" \"$@\" >> '" + tools_.path() + "/args'\n"
                     "echo 'zsh 5.9 (x86_64-debian-linux-gnu)'\n");
  EXPECT_EQ(getShellVersion(tools_.path() + "/myzsh"), "myzsh 5.9");
  EXPECT_EQ(getShellVersion("myzsh"), "myzsh 5.9");  // looked up in PATH
  EXPECT_EQ(tools_.Read("args"), "1|--version|1|--version|");
}

TEST_F(ShellVersionTest, ShellsWithoutAVersionGiveTheNameAndABlank) {
  tools_.WriteScript("quiet", "echo 'version 9.9' >&2; exit 2\n");
  tools_.WriteScript("wordy", "echo 'no version text'\necho 'really none'\n");
  EXPECT_EQ(getShellVersion("quiet"), "quiet ");
  EXPECT_EQ(getShellVersion("wordy"), "wordy ");
  EXPECT_EQ(getShellVersion("/no/such/shell"), "shell ");
  EXPECT_EQ(getShellVersion("///"), "/ ");
}

TEST_F(ShellVersionTest, ShellFromTheEnvironment) {
  tools_.WriteScript("fish", "echo 'fish, version 3.6.0'\n");
  struct Case {
    std::optional<std::string> shell;
    std::string_view value;
  };
  const Case cases[] = {
      {std::nullopt, ". "},
      {"", ". "},
      {"fish", "fish 3.6.0"},
      {tools_.path() + "/fish", "fish 3.6.0"},
  };
  for (const Case& c : cases) {
    testsupport::ScopedEnv shell("SHELL", c.shell);
    EXPECT_EQ(getShellVersion(data::GetShell()), c.value) << c.shell.value_or("(absent)");
  }
}

TEST_F(ShellVersionTest, HostileValuesRunNothing) {
  // This sh answers 1.0, so a value that reached it would give a result ending in "0", not in the
  // blank expected below.
  tools_.WriteScript("sh", "touch '" + work_.path() + "/sh-ran'\necho 'sh 1.0'\n");
  const std::string values[] = {
      "sh; touch X",
      "sh --version; touch X #",
      "$(touch X)",
      "`touch X`",
      "sh && touch X",
      "/bin/sh -c 'touch X'",
      "sh\ntouch X",
      " sh",
      "sh ",
  };
  for (const std::string& value : values) {
    testsupport::ScopedEnv shell("SHELL", value);
    std::string got = getShellVersion(data::GetShell());
    EXPECT_EQ(got.substr(got.size() - 1), " ") << value;  // no version: nothing answered
    EXPECT_EQ(testsupport::Entries(work_.path()), std::set<std::string>{}) << value;
  }
}

}  // namespace
