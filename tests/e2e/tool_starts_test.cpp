// Which tools a banner starts, and in which order: none whose answer the program has without
// one (the host's names, a window manager without an X display), and the slowest first.

#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "faults.hpp"

namespace {

using faults::kUserRed;
using faults::NoLogoLine;
using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::Not;

class ToolStartsTest : public e2e::SandboxTest {};

TEST_F(ToolStartsTest, NoWmctrlWithoutADisplay) {
  struct Case {
    const char* name;
    std::optional<std::string> display;
  };
  for (const Case& c : {Case{"unset", std::nullopt}, Case{"empty", ""}}) {
    SCOPED_TRACE(c.name);
    e2e::Run run = faults::ConfiguredRun("infoln red|nouwu username\ninfoln red|nouwu wm\n"
                                         "infoln red|nouwu wm\nprintln red|nouwu end");
    if (c.display) {
      run.env["DISPLAY"] = *c.display;
    } else {
      run.unset.insert("DISPLAY");
    }
    e2e::Result result = e2e::RunGlimmerpaw(run);
    ASSERT_EQ(result.status, 0) << result;
    EXPECT_EQ(result.out, NoLogoLine(kUserRed, e2e::kUser) + NoLogoLine(kUserRed, "") +
                              NoLogoLine(kUserRed, "") + NoLogoLine(kUserRed, "end"));
    EXPECT_THAT(result.calls, ElementsAreArray({"whoami"}));
  }
  // With a display the same layout asks wmctrl, once per line.
  e2e::Run run = faults::ConfiguredRun("infoln red|nouwu wm\ninfoln red|nouwu wm");
  e2e::Result result = e2e::RunGlimmerpaw(run);
  EXPECT_EQ(result.out, NoLogoLine(kUserRed, e2e::kWindowManager) +
                            NoLogoLine(kUserRed, e2e::kWindowManager));
  EXPECT_THAT(result.calls, ElementsAreArray({"wmctrl -m", "wmctrl -m"}));
}

// The host name is the run's own (a private UTS namespace), set to bytes that the kernel
// takes and the system's uname prints as they are.
TEST_F(ToolStartsTest, HostNamesComeFromTheKernelAsTheSystemsUnamePrintsThem) {
  e2e::Run run = faults::ConfiguredRun("infoln red|nouwu hostname\ninfoln red|nouwu kernelname");
  run.hostname = "odd\x1b]0;title\x07 host\nname\xc2\x9b\x7f \xc3\xa9";
  e2e::Result own = e2e::RunInSandbox(run, {"/bin/uname", "-n"});
  ASSERT_EQ(own.out, run.hostname + "\n") << own;
  e2e::Result result = e2e::RunGlimmerpaw(run);
  ASSERT_EQ(result.status, 0) << result;
  EXPECT_EQ(result.out, NoLogoLine(kUserRed, "odd]0;title hostname \xc3\xa9") +
                            NoLogoLine(kUserRed, e2e::KernelName()));
  EXPECT_THAT(result.calls, Not(Contains(::testing::StartsWith("uname"))));
}

// Every fake tool appends its process id and name to HOME/starts. Process ids are handed out
// upwards in the order of the program's starts, whatever order the tools then run in, and
// wrap around at pid_max: a run that spans the wrap has ids on both ends of the range.
std::vector<std::string> StartOrder(const e2e::Result& result) {
  long pidMax = 0;
  std::ifstream("/proc/sys/kernel/pid_max") >> pidMax;
  std::vector<std::pair<long, std::string>> starts;
  std::istringstream lines(result.ReadHome("starts").value_or(""));
  long pid;
  std::string name;
  while (lines >> pid >> name) starts.emplace_back(pid, name);
  std::sort(starts.begin(), starts.end());
  if (!starts.empty() && starts.back().first - starts.front().first > pidMax / 2) {
    for (auto& start : starts) {
      if (start.first < pidMax / 2) start.first += pidMax;
    }
    std::sort(starts.begin(), starts.end());
  }
  std::vector<std::string> names;
  for (const auto& start : starts) names.push_back(start.second);
  return names;
}

TEST_F(ToolStartsTest, TheSlowestStartFirstAndValuesFollowTheLayout) {
  struct Case {
    const char* name;
    std::vector<std::string> keywords;  // the layout's info lines, in order
    std::vector<std::string> starts;    // the tools, in the order started
  };
  std::vector<std::string> wmAfterNineGpus(9, "GPU");
  wmAfterNineGpus.push_back("wm");
  std::vector<std::string> ninthAfterWm(8, "lspci");
  ninthAfterWm.insert(ninthAfterWm.end(), {"wmctrl", "lspci"});
  const Case cases[] = {
      {"default layout", {"username", "hostname", "uptime", "shell", "distro", "wm"},
       {"wmctrl", "slowsh", "whoami"}},
      {"others after the three, in layout order",
       {"GPU", "username", "shell", "wm", "username", "wm", "GPU"},
       {"wmctrl", "wmctrl", "slowsh", "whoami", "whoami", "lspci", "lspci"}},
      // The batch starts at most eight at once; the order changes within each eight only.
      {"past eight tools", wmAfterNineGpus, ninthAfterWm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string layout;
    std::string expected;
    for (const std::string& keyword : c.keywords) {
      layout += "infoln red|nouwu " + keyword + "\n";
      std::string value = keyword == "username" ? std::string(e2e::kUser)
                        : keyword == "wm"       ? std::string(e2e::kWindowManager)
                        : keyword == "shell"    ? std::string("slowsh 5.2")
                        : keyword == "GPU"      ? std::string(e2e::kGpu)
                        : keyword == "hostname" ? std::string(e2e::kHost)
                        : keyword == "uptime"   ? std::string(e2e::kUptime)
                                                : std::string(e2e::kPrettyName);
      expected += NoLogoLine(kUserRed, value);
    }
    e2e::Run run = faults::ConfiguredRun(layout);
    const std::string record = "echo \"$$ $(basename \"$0\")\" >> \"$HOME/starts\"\n";
    for (const char* tool : {"whoami", "wmctrl", "lspci"}) {
      run.tools[tool] = record + run.tools[tool];
    }
    run.tools["slowsh"] = record + "echo 'slowsh, version 5.2'";
    run.env["SHELL"] = "@TOOLS@/slowsh";
    e2e::Result result = e2e::RunGlimmerpaw(run);
    ASSERT_EQ(result.status, 0) << result;
    EXPECT_EQ(StartOrder(result), c.starts) << result.ReadHome("starts").value_or("");
    EXPECT_EQ(result.out, expected);
  }
}

}  // namespace
