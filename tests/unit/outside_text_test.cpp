// Text from outside the user's own files (tools' output, the environment, os-release) reaches
// the terminal without its control characters, so none of it can set a window title, write
// the clipboard or ask the terminal to answer.

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <string>

#include "data/data.hpp"
#include "main.hpp"
#include "support/isolated_child.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "support/tool_path.hpp"

namespace {

// A title change, a clipboard write, a window report request, a bell and C1 controls (CSI and
// OSC as UTF-8), with a U+00E9 that stays and an invalid byte that becomes U+FFFD.
constexpr const char* kHostile = "\\033]0;t\\007a\\033]52;c;eA==\\033\\\\b\\033[21tc\\302\\233d\\302\\235e\\303\\251\\377";
constexpr std::string_view kClean = "]0;ta]52;c;eA==\\b[21tcde\xc3\xa9\xef\xbf\xbd";

using OutsideTextTest = testsupport::ToolPathTest;

TEST_F(OutsideTextTest, ToolOutputLosesItsControlCharacters) {
  struct Case {
    const char* tool;
    std::string body;  // printf format of what the fake tool prints
    std::string (*probe)();
    std::string expected;
  };
  const Case cases[] = {
      {"whoami", std::string(kHostile) + "\\n", data::GetUsername, std::string(kClean)},
      {"wmctrl", std::string("Name: ") + kHostile + "\\nClass: N/A\\n", data::GetWM,
       std::string(kClean)},
      {"lspci", std::string("00:02.0 VGA compatible controller: ") + kHostile + " (rev 07)\\n",
       data::GetGPU, std::string(kClean)},
  };
  testsupport::ScopedEnv display("DISPLAY", ":0");
  for (const Case& c : cases) {
    tools_.WriteScript(c.tool, std::string("printf '") + c.body + "'\n");
    EXPECT_EQ(c.probe(), c.expected) << c.tool;
  }
}

TEST_F(OutsideTextTest, TheShellsNameLosesItsControlCharacters) {
  std::string name = "sh\x1b]0;x\x07";
  tools_.WriteScript(name, "echo 'sh 5.2'\n");
  EXPECT_EQ(getShellVersion(tools_.path() + "/" + name), "sh]0;x 5.2");
}

TEST(OutsideText, TerminalVariablesLoseTheirControlCharacters) {
  {
    testsupport::ScopedEnv program("TERM_PROGRAM", std::string("\x1b]0;x\x07Term\xc2\x9b"));
    EXPECT_EQ(data::GetTerminal(), "]0;xTerm");
  }
  testsupport::ScopedEnv program("TERM_PROGRAM", std::nullopt);
  testsupport::ScopedEnv term("TERM", std::string("xterm\x1b[21t"));
  EXPECT_EQ(data::GetTerminal(), "xterm[21t");
}

TEST(OutsideText, OsReleaseValuesLoseTheirControlCharacters) {
  testsupport::TempDir dir;
  dir.Write("os-release", "ID=a\x1b[2Jb\nPRETTY_NAME=\"Arch\x1b]0;x\x07 Linux\xc2\x9d\"\n");
  std::string source = dir.path() + "/os-release";
  testsupport::IsolatedRun run = testsupport::RunIsolated(CLONE_NEWNS, [&] {
    if (mount(source.c_str(), "/etc/os-release", nullptr, MS_BIND, nullptr) != 0) _exit(3);
    testsupport::Report(data::GetDistro() + "|" + data::GetDistroVariable("ID"));
  });
  if (!run.isolated) GTEST_SKIP() << "needs root to make a private mount namespace";
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.output, "Arch]0;x Linux|a[2Jb");
}

}  // namespace
