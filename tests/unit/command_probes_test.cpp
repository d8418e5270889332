/*
 * Checks how facts about the system are drawn from the output of command-line tools and from
 * environment variables. Most tests write a shell script under the name of the real tool, call the
 * data function and compare its answer. The window manager's name is tested twice, as plain text
 * through the parser and through a fake wmctrl, which also needs DISPLAY to be set.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "data/data.hpp"
#include "support/scoped_env.hpp"
#include "support/tool_path.hpp"

namespace {

using CommandProbeTest = testsupport::ToolPathTest;

// Fake tool body that prints its argument count and arguments as "N|a|b|".
constexpr const char* kEchoArguments = "printf '%s|' \"$#\" \"$@\"\n";

TEST_F(CommandProbeTest, UsernameRunsTogetherEveryLine) {
  // The script prints a break inside the name and two after it; all three must go.
  tools_.WriteScript("whoami", "printf 'al\\nice\\n\\n'\n");
  EXPECT_EQ(data::GetUsername(), "alice");
  // Echoing the arguments shows that whoami is called with none: the count 0 is the whole output.
  tools_.WriteScript("whoami", kEchoArguments);
  EXPECT_EQ(data::GetUsername(), "0|");
}

TEST(ParseWM, FirstLineWithoutNameLabels) {
  struct Case {
    std::string_view name;
    std::string_view output;
    std::string_view wm;
  };
  // Every "Name: " in the first line is cut out, wherever it stands, and later lines don't count.
  // The cut is a single pass: taking the label out of "NName: ame: x" joins "N" and "ame: x" into
  // a new "Name: x", which stays.
  const Case cases[] = {
      {"usual", "Name: Openbox\nClass: N/A\nPID: 12\n", "Openbox"},
      {"label in the middle", "WM Name: Foo Name: Bar\nName: Later\n", "WM Foo Bar"},
      {"removal does not rescan", "NName: ame: x\n", "Name: x"},
      {"no newline", "Name: Solo", "Solo"},
      {"first line empty", "\nName: Second\n", ""},
      {"nothing", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(data::ParseWM(c.output), c.wm) << c.name;
}

TEST_F(CommandProbeTest, WindowManagerAsksWmctrlWithOneOption) {
  testsupport::ScopedEnv display("DISPLAY", ":0");
  // The script fails unless its one argument is -m, so a changed call shows up as a missing name.
  tools_.WriteScript("wmctrl", "[ \"$#\" = 1 ] && [ \"$1\" = -m ] || exit 1\nprintf 'Name: Openbox\\nPID: 1\\n'\n");
  EXPECT_EQ(data::GetWM(), "Openbox");
  tools_.WriteScript("wmctrl", "echo 'Cannot open display.' >&2; exit 1\n");
  EXPECT_EQ(data::GetWM(), "");
}

// wmctrl could only fail without an X display: it is not run, and the value is empty.
TEST_F(CommandProbeTest, WindowManagerWithoutADisplayRunsNothing) {
  // The script creates this file when it runs, which tells "not run" apart from "run, but its
  // output ignored".
  const std::string marker = tools_.path() + "/wmctrl.ran";
  tools_.WriteScript("wmctrl", "touch '" + marker + "'\necho 'Name: ghost'\n");
  for (const char* display : {static_cast<const char*>(nullptr), ""}) {
    const char* how = display == nullptr ? "unset" : "empty";
    testsupport::ScopedEnv env("DISPLAY", display ? std::optional<std::string>(display)
                                                  : std::nullopt);
    EXPECT_EQ(data::WMProbe().program, "") << how;
    EXPECT_EQ(data::GetWM(), "") << how;
    EXPECT_NE(access(marker.c_str(), F_OK), 0) << "wmctrl ran with DISPLAY " << how;
  }
  // The same script with a display set must leave the marker, which proves that the checks above
  // could have failed.
  testsupport::ScopedEnv env("DISPLAY", ":7");
  EXPECT_EQ(data::GetWM(), "ghost");
  EXPECT_EQ(access(marker.c_str(), F_OK), 0);
}

TEST_F(CommandProbeTest, GpuNamesFromLspciVerbose) {
  // Only the text between the controller label and " (rev" is kept, square brackets included. The
  // Subsystem line adds nothing, and the two names are joined with no separator.
  tools_.WriteScript("lspci",
                     "[ \"$#\" = 1 ] && [ \"$1\" = -v ] || exit 1\n"
                     "echo '00:02.0 VGA compatible controller: Maker A Graphics 620 (rev 07) (prog-if 00 [VGA controller])'\n"
                     "echo '\tSubsystem: Maker B Device 1234'\n"
                     "echo '01:00.0 VGA compatible controller: Maker C GP107M [Series 2] (rev a1)'\n");
  EXPECT_EQ(data::GetGPU(), "Maker A Graphics 620Maker C GP107M [Series 2]");
}

TEST_F(CommandProbeTest, MissingToolsGiveTheEmptyText) {
  OnlyFakeTools();
  EXPECT_EQ(data::GetGPU(), "");
  EXPECT_EQ(data::GetUsername(), "");
  // With a display set, the empty answer comes from the missing wmctrl and not from the check of
  // DISPLAY.
  testsupport::ScopedEnv display("DISPLAY", ":0");
  EXPECT_EQ(data::GetWM(), "");
}

TEST(Terminal, ProgramWinsWhenSetEvenIfEmpty) {
  struct Case {
    std::optional<std::string> program;
    std::optional<std::string> term;
    std::string_view terminal;
  };
  const Case cases[] = {
      {"Fancy", "xterm-256color", "Fancy"},
      {"", "xterm-256color", ""},
      {std::nullopt, "xterm-256color", "xterm-256color"},
      {std::nullopt, "", ""},
      {std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    // Both variables are set or removed for each case, so the terminal that runs the tests has no
    // influence. An empty TERM_PROGRAM still hides TERM; only an absent one lets it through.
    testsupport::ScopedEnv program("TERM_PROGRAM", c.program);
    testsupport::ScopedEnv term("TERM", c.term);
    EXPECT_EQ(data::GetTerminal(), c.terminal)
        << c.program.value_or("(absent)") << " / " << c.term.value_or("(absent)");
  }
}

}  // namespace
