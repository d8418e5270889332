// The layout's tools: started together, each line showing its own tool's output exactly as
// if they had run one after the other, and none of them, nor anything they start, outliving
// the run, however it ends.

#include <signal.h>

#include <string>
#include <vector>

#include "faults.hpp"

namespace {

using faults::kUserRed;
using faults::NoLogoLine;

class ToolsTest : public e2e::SandboxTest {};

// Every keyword three times over, with tools that each take their own time: the first lines'
// tools are the slowest, so a line that took whichever output came first would show it.
TEST_F(ToolsTest, EveryKeywordSeveralTimesGivesTheSequentialBanner) {
  const std::vector<std::pair<std::string, std::string>> keywords = {
      {"username", std::string(e2e::kUser)},
      {"wm", std::string(e2e::kWindowManager)},
      {"hostname", std::string(e2e::kHost)},
      {"shell", "slowsh 5.2.15"},
      {"kernelname", e2e::KernelName()},
      {"GPU", std::string(e2e::kGpu)},
      {"distro", std::string(e2e::kPrettyName)},
      {"uptime", std::string(e2e::kUptime)},
      {"terminal", "testterm"},
      {"memoryUsed", std::string(e2e::kMemoryUsed)},
      {"memoryAll", std::string(e2e::kMemoryTotal)},
      {"ip", ""},
  };
  std::string layout;
  std::string expected;
  for (int round = 0; round < 3; ++round) {
    for (const auto& [keyword, value] : keywords) {
      layout += "infoln red|nouwu " + keyword + "\n";
      expected += NoLogoLine(kUserRed, value);
    }
    layout += "println red|nouwu round " + std::to_string(round) + "\n";
    expected += NoLogoLine(kUserRed, "round " + std::to_string(round));
  }
  e2e::Run run = faults::ConfiguredRun(layout);
  run.isolateNetwork = true;  // only loopback: ip is empty
  const std::pair<const char*, const char*> delays[] = {
      {"whoami", "0.4"}, {"wmctrl", "0.3"}, {"uname", "0.2"}, {"lspci", "0.1"}};
  for (const auto& [tool, seconds] : delays) {
    run.tools[tool] = std::string("sleep ") + seconds + "\n" + run.tools[tool];
  }
  run.tools["slowsh"] = "sleep 0.25; echo 'slowsh, version 5.2.15(1)-release'";
  run.env["SHELL"] = "@TOOLS@/slowsh";
  run.env["TERM_PROGRAM"] = "testterm";

  e2e::Result result = e2e::RunGlimmerpaw(run);
  ASSERT_EQ(result.status, 0) << result;
  EXPECT_EQ(result.out, expected);
  EXPECT_EQ(result.err, "");
  // One run of its tool per line: four tool keywords, three rounds.
  EXPECT_EQ(result.calls.size(), 12u);
}

// The pid of the tool and of the child it left behind, as the tool wrote them into HOME.
std::vector<pid_t> RecordedPids(const e2e::Result& result) {
  std::vector<pid_t> pids;
  for (const char* name : {"tool.pid", "child.pid"}) {
    std::optional<std::string> text = result.ReadHome(name);
    if (text && !text->empty()) pids.push_back(static_cast<pid_t>(std::stol(*text)));
  }
  return pids;
}

// A wmctrl that records its pid and that of a child, then hangs.
constexpr const char* kRecordingHang =
    "echo $$ > \"$HOME/tool.pid\"; sleep 60 & echo $! > \"$HOME/child.pid\"; wait";

// The run ends on an unopenable /proc/meminfo while the window manager's tool still runs:
// the run does not wait for it, and the tool and its child are gone.
TEST_F(ToolsTest, EarlyEndLeavesNoToolRunning) {
  e2e::Run run = faults::ConfiguredRun("infoln red shell\ninfoln red memoryAll\ninfoln red wm");
  run.tools["wmctrl"] = kRecordingHang;
  // The first line's shell waits (within its own limit) until wmctrl has recorded its pids.
  run.tools["slowsh"] =
      "i=0; while [ ! -s \"$HOME/child.pid\" ] && [ $i -lt 50 ]; do sleep 0.05; i=$((i+1)); done\n"
      "echo 1.0";
  run.env["SHELL"] = "@TOOLS@/slowsh";
  run.Missing("/proc/meminfo");
  faults::Timed timed = faults::TimedRun(run);
  EXPECT_EQ(timed.result.status, 1) << timed.result;
  EXPECT_LT(timed.elapsed, faults::kToolLimit);
  std::vector<pid_t> pids = RecordedPids(timed.result);
  ASSERT_EQ(pids.size(), 2u) << timed.result;
  for (pid_t pid : pids) EXPECT_TRUE(faults::Ended(pid)) << pid << " is still running";
}

// A tool that ends normally but leaves a child in the background: the child goes with it.
TEST_F(ToolsTest, ToolsLeaveNothingBehind) {
  e2e::Run run = faults::ConfiguredRun("infoln red|nouwu wm");
  run.tools["wmctrl"] =
      "echo $$ > \"$HOME/tool.pid\"; sleep 300 & echo $! > \"$HOME/child.pid\"; echo 'Name: bgwm'";
  faults::Timed timed = faults::TimedRun(run);
  EXPECT_EQ(timed.result.out, NoLogoLine(kUserRed, "bgwm")) << timed.result;
  EXPECT_LT(timed.elapsed, faults::kToolLimit);
  std::vector<pid_t> pids = RecordedPids(timed.result);
  ASSERT_EQ(pids.size(), 2u) << timed.result;
  for (pid_t pid : pids) EXPECT_TRUE(faults::Ended(pid)) << pid << " is still running";
}

// A stop signal while the run waits on a hung tool: the tool and its child are killed, and
// the run ends by that signal, as the shell expects.
TEST_F(ToolsTest, StopSignalsKillTheToolsBeingWaitedOn) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    e2e::Run run = faults::ConfiguredRun("infoln red wm");
    run.tools["wmctrl"] = kRecordingHang;
    // A background job of sh starts with SIGINT and SIGQUIT ignored: give it the defaults.
    std::string script =
        "env --default-signal \"$0\" \"$@\" & pid=$!\n"
        "while [ ! -s \"$HOME/child.pid\" ]; do sleep 0.05; done\n"
        "kill -" + std::to_string(signal) + " $pid; wait $pid; echo \"status=$?\" >&2";
    faults::Timed timed = faults::TimedShell(run, script);
    // sh may name the signal on a line of its own before the status.
    EXPECT_THAT(timed.result.err,
                ::testing::EndsWith("status=" + std::to_string(128 + signal) + "\n"))
        << signal << timed.result;
    EXPECT_LT(timed.elapsed, faults::kToolLimit) << signal;
    std::vector<pid_t> pids = RecordedPids(timed.result);
    ASSERT_EQ(pids.size(), 2u) << signal << timed.result;
    for (pid_t pid : pids) EXPECT_TRUE(faults::Ended(pid)) << signal << ": " << pid << " runs on";
  }
}

// SIGKILL leaves the banner no moment to clean up: its tools die with it all the same.
TEST_F(ToolsTest, SigkillOfTheBannerLeavesNoToolRunning) {
  e2e::Run run = faults::ConfiguredRun("infoln red wm\ninfoln red username");
  run.tools["wmctrl"] = "echo $$ > \"$HOME/tool.pid\"; exec sleep 60";
  run.tools["whoami"] = "echo $$ > \"$HOME/child.pid\"; exec sleep 60";
  std::string script =
      "\"$0\" \"$@\" & pid=$!\n"
      "while [ ! -s \"$HOME/tool.pid\" ] || [ ! -s \"$HOME/child.pid\" ]; do sleep 0.05; done\n"
      "kill -KILL $pid; wait $pid; echo \"status=$?\" >&2";
  faults::Timed timed = faults::TimedShell(run, script);
  // sh may name the signal on a line of its own before the status.
  EXPECT_THAT(timed.result.err, ::testing::EndsWith("status=137\n")) << timed.result;
  std::vector<pid_t> pids = RecordedPids(timed.result);
  ASSERT_EQ(pids.size(), 2u) << timed.result;
  for (pid_t pid : pids) {
    EXPECT_TRUE(faults::Ended(pid)) << pid << " outlived the banner";
    if (!testsupport::HasEnded(pid)) ::kill(pid, SIGKILL);
  }
}

// The banner's standard input is a pipe whose writer stays: a tool reading its own standard
// input gets the null device's end of file at once, not that pipe.
TEST_F(ToolsTest, ALivePipeOnOurStandardInputIsNotTheTools) {
  e2e::Run run = faults::ConfiguredRun("infoln red|nouwu wm");
  run.tools["wmctrl"] = "cat > /dev/null; echo 'Name: readerwm'";
  // A FIFO kept open by a writer that neither writes more nor holds the run's own output.
  faults::Timed timed = faults::TimedShell(
      run, "cd \"$HOME\" && mkfifo in || exit 1\n"
           "{ echo ours; exec sleep 5; } > in 2>/dev/null &\n"
           "exec \"$0\" \"$@\" < in");
  EXPECT_EQ(timed.result.out, NoLogoLine(kUserRed, "readerwm")) << timed.result;
  EXPECT_LT(timed.elapsed, faults::kToolLimit) << "the tool waited on our standard input";
}

// Without PATH, or with an empty one, no tool is found: the values are empty.
TEST_F(ToolsTest, NoPathFindsNoTool) {
  struct Case {
    const char* name;
    bool unset;
  };
  for (const Case& c : {Case{"unset", true}, Case{"empty", false}}) {
    e2e::Run run = faults::ConfiguredRun("infoln red|nouwu username\ninfoln red|nouwu wm");
    if (c.unset) {
      run.unset.insert("PATH");
    } else {
      run.env["PATH"] = "";
    }
    e2e::Result result = e2e::RunGlimmerpaw(run);
    EXPECT_EQ(result.status, 0) << c.name << result;
    EXPECT_EQ(result.out, NoLogoLine(kUserRed, "") + NoLogoLine(kUserRed, "")) << c.name;
    EXPECT_TRUE(result.calls.empty()) << c.name;
  }
}

}  // namespace

namespace {

using faults::kUserRed;
using faults::NoLogoLine;

class DescriptorLimitTest : public e2e::SandboxTest {};

// Every tool keyword between lines that read files, under descriptor limits from 4 (one
// free beside the standard three; whatever the test's runner passes down is closed) up:
// from two free descriptors on, the banner is byte for byte the one the same lines give run
// one at a time under the same limit, with every value there. With one, the run holds its
// configuration folder and can open nothing else: each run ends with the same clear error
// before any line. The tools are links to a program that prints a fixed text: a shell
// script needs a dozen descriptors to run at all.
TEST_F(DescriptorLimitTest, FewDescriptorsGiveTheBannerOfTheLinesRunOneAtATime) {
  const std::string layout =
      "infoln red|nouwu username\ninfoln red|nouwu memoryAll\ninfoln red|nouwu hostname\n"
      "infoln red|nouwu kernelname\ninfoln red|nouwu GPU\ninfoln red|nouwu distro\n"
      "infoln red|nouwu wm\ninfoln red|nouwu shell\ninfoln red|nouwu memoryUsed\n"
      "infoln red|nouwu uptime\n";
  e2e::Run run = faults::ConfiguredRun(layout);
  run.homeFiles["layout"] = layout;
  run.env["SAY_whoami"] = std::string(e2e::kUser) + "\n";
  run.env["SAY_lspci"] = "00:02.0 VGA compatible controller: " + std::string(e2e::kGpu) + " (rev 1)\n";
  run.env["SAY_wmctrl"] = "Name: " + std::string(e2e::kWindowManager) + "\n";
  run.env["SAY_fakesh"] = "fakesh, version 5.2.15(1)-release\n";
  run.env["SHELL"] = "@HOME@/bin/fakesh";
  run.timeout = std::chrono::seconds(60);
  const std::vector<int> limits = {4, 5, 6, 7, 8, 10, 16};
  std::string script =
      "cd \"$HOME\"; program=$0; mkdir bin\n"
      "for tool in whoami lspci wmctrl fakesh; do ln -s '" GLIMMERPAW_SAY "' bin/$tool; done\n"
      "PATH=$HOME/bin:$PATH\n"
      // Whatever the test's own runner passes down is closed first, so that the limit leaves
      // exactly n - 3 descriptors free wherever the suite runs (dash closes only 0 to 9).
      "limited() { bash -c 'n=$1; shift; for fd in $(ls /proc/$$/fd); do\n"
      "  [ \"$fd\" -gt 2 ] && exec {fd}>&-; done; ulimit -n \"$n\" && exec \"$@\"' limited \"$n\" \"$@\"; }\n"
      "for n in";
  for (int n : limits) script += " " + std::to_string(n);
  script +=
      "; do\n"
      "  cp layout .config/glimmerpaw/conf\n"
      "  limited \"$program\" \"$@\" > together.$n 2>&1\n"
      "  : > alone.$n; i=1\n"
      "  while line=$(sed -n \"${i}p\" layout) && [ -n \"$line\" ]; do\n"
      "    printf '%s\\n' \"$line\" > .config/glimmerpaw/conf\n"
      "    limited \"$program\" \"$@\" >> alone.$n 2>&1\n"
      "    i=$((i + 1))\n"
      "  done\n"
      "done";
  faults::Timed timed = faults::TimedShell(run, script);
  ASSERT_EQ(timed.result.status, 0) << timed.result;
  std::string full = NoLogoLine(kUserRed, e2e::kUser) + NoLogoLine(kUserRed, e2e::kMemoryTotal) +
                     NoLogoLine(kUserRed, e2e::kHost) + NoLogoLine(kUserRed, e2e::KernelName()) +
                     NoLogoLine(kUserRed, e2e::kGpu) + NoLogoLine(kUserRed, e2e::kPrettyName) +
                     NoLogoLine(kUserRed, e2e::kWindowManager) +
                     NoLogoLine(kUserRed, "fakesh 5.2.15") +
                     NoLogoLine(kUserRed, e2e::kMemoryUsed) + NoLogoLine(kUserRed, e2e::kUptime);
  const std::string noFile = "Error: open /etc/os-release: too many open files\n";
  for (int n : limits) {
    std::optional<std::string> together = timed.result.ReadHome("together." + std::to_string(n));
    std::optional<std::string> alone = timed.result.ReadHome("alone." + std::to_string(n));
    ASSERT_TRUE(together && alone) << n;
    if (n == 4) {
      EXPECT_EQ(*together, noFile);
      std::string each;
      for (int line = 0; line < 10; ++line) each += noFile;
      EXPECT_EQ(*alone, each);
      continue;
    }
    EXPECT_EQ(*together, *alone) << "limit " << n;
    EXPECT_EQ(*together, full) << "limit " << n;
  }
}

}  // namespace
