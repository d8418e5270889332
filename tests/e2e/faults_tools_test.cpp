// Faults of the tools the probes run and of standard output: tools that hang, print without
// end, print 100 MB or invalid UTF-8, die on a signal or close their output and keep running;
// a standard output that is closed, full, or a pipe whose reader goes away. The run always
// ends within the time limit of each tool it waits on, with status 0 and nothing damaged.

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <thread>

#include "faults.hpp"
#include "folder.hpp"

namespace {

using faults::kUserRed;
using faults::NoLogoLine;

class ToolFaultTest : public e2e::SandboxTest {};

struct ToolCase {
  const char* name;
  const char* keyword;  // the information keyword whose tool misbehaves
  const char* tool;
  std::string script;   // the tool's body
  std::string value;    // what the keyword shows
  bool waitsOutTheLimit;  // whether the run has to wait for the tool's time limit
};

void PrintTo(const ToolCase& c, std::ostream* stream) { *stream << c.name; }

class MisbehavingToolTest : public ToolFaultTest,
                            public ::testing::WithParamInterface<ToolCase> {};

TEST_P(MisbehavingToolTest, ValueIsWhatTheToolPrintedAndTheRunEndsInTime) {
  const ToolCase& c = GetParam();
  e2e::Run run = faults::ConfiguredRun(std::string("infoln red|nouwu ") + c.keyword);
  run.tools[c.tool] = c.script;
  if (std::string_view(c.keyword) == "shell") run.env["SHELL"] = std::string("@TOOLS@/") + c.tool;
  faults::Timed timed = faults::TimedRun(run);
  const e2e::Result& result = timed.result;

  EXPECT_EQ(result.status, 0) << result;
  EXPECT_TRUE(result.out == NoLogoLine(kUserRed, c.value)) << result.out.substr(0, 200);
  EXPECT_EQ(result.err, "");
  if (c.waitsOutTheLimit) {
    EXPECT_GE(timed.elapsed, faults::kToolLimit - std::chrono::milliseconds(100));
    EXPECT_LT(timed.elapsed, faults::kToolLimit + faults::kSlack);
  } else {
    EXPECT_LT(timed.elapsed, faults::kPromptly);
  }
  EXPECT_THAT(result.created, ::testing::IsEmpty());
  faults::ExpectHomeFilesUnchanged(run, result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MisbehavingToolTest,
    ::testing::Values(
        ToolCase{"Hangs", "wm", "wmctrl", "sleep 60", "", true},
        ToolCase{"HangsAfterPrinting", "wm", "wmctrl", "echo 'Name: slowwm'; sleep 60", "slowwm",
                 true},
        // Stopped at the output cap, long before its time limit.
        ToolCase{"PrintsWithoutEnd", "wm", "wmctrl", "yes 'Name: loudwm'", "loudwm", false},
        ToolCase{"PrintsAHundredMegabytes", "wm", "wmctrl",
                 "echo 'Name: bigwm'; head -c 100000000 /dev/zero", "bigwm", false},
        // Each invalid byte is shown as U+FFFD.
        ToolCase{"PrintsInvalidUtf8", "username", "whoami", "printf '\\377\\376me\\300\\n'",
                 "\xef\xbf\xbd\xef\xbf\xbdme\xef\xbf\xbd", false},
        ToolCase{"IsKilledBySignal", "wm", "wmctrl", "echo 'Name: deadwm'; kill -KILL $$",
                 "deadwm", false},
        ToolCase{"Crashes", "wm", "wmctrl", "ulimit -c 0; echo 'Name: crashwm'; kill -SEGV $$", "crashwm",
                 false},
        ToolCase{"ClosesItsOutputAndKeepsRunning", "wm", "wmctrl",
                 "echo 'Name: quietwm'; exec >&-; sleep 60", "quietwm", true},
        // The tool's end counts, not its output's: a child left holding it does not hold the run.
        ToolCase{"LeavesAChildHoldingItsOutput", "wm", "wmctrl", "echo 'Name: forkwm'; sleep 60 &",
                 "forkwm", false},
        ToolCase{"ShellHangs", "shell", "hangsh", "sleep 60", "hangsh ", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolFaultTest, HungToolIsKilledWithWhatItStarted) {
  e2e::Run run = faults::ConfiguredRun("infoln red wm");
  // The child's number goes to HOME, where the test can read it afterwards.
  run.tools["wmctrl"] = "sleep 60 & echo $! > \"$HOME/child\"; wait";
  faults::Timed timed = faults::TimedRun(run);
  EXPECT_EQ(timed.result.status, 0) << timed.result;
  EXPECT_LT(timed.elapsed, faults::kToolLimit + faults::kSlack);
  std::optional<std::string> child = timed.result.ReadHome("child");
  ASSERT_TRUE(child.has_value());
  pid_t pid = static_cast<pid_t>(std::stol(*child));
  ASSERT_GT(pid, 1);
  EXPECT_TRUE(faults::Ended(pid)) << "the tool's child " << pid << " is still running";
}

// Every tool of the default layout hangs: the run waits out each one's limit, no more.
TEST_F(ToolFaultTest, HungToolsTogetherCostOneLimit) {
  struct Case {
    const char* name;
    const char* layout;  // empty: the default layout
  };
  const Case cases[] = {
      {"default layout", ""},
      {"five hung tools", "infoln red username\ninfoln red hostname\ninfoln red kernelname\n"
                          "infoln red wm\ninfoln red shell"},
  };
  for (const Case& c : cases) {
    e2e::Run run = *c.layout ? faults::ConfiguredRun(c.layout) : e2e::Run{};
    run.args = {"--noascii"};
    for (const char* tool : {"whoami", "uname", "wmctrl", "hangsh"}) run.tools[tool] = "sleep 60";
    run.env["SHELL"] = "@TOOLS@/hangsh";
    run.timeout = std::chrono::seconds(60);
    faults::Timed timed = faults::TimedRun(run);
    EXPECT_EQ(timed.result.status, 0) << c.name << timed.result;
    EXPECT_EQ(std::count(timed.result.out.begin(), timed.result.out.end(), '\n'), *c.layout ? 5 : 8)
        << c.name << timed.result;
    EXPECT_GE(timed.elapsed, faults::kToolLimit - std::chrono::milliseconds(100)) << c.name;
    EXPECT_LT(timed.elapsed, faults::kToolLimit + faults::kSlack) << c.name;
  }
}

// --- Standard output --------------------------------------------------------------------

class OutputFaultTest : public e2e::SandboxTest {};

// Restores the default action of SIGPIPE for the program, whatever the test runner inherited,
// so that only the program's own handling can keep it alive. Its status goes to stderr.
constexpr const char* kDefaultSigpipe = "env --default-signal=PIPE \"$0\" \"$@\"";

struct OutputCase {
  const char* name;
  std::vector<std::string> args;
  std::string script;  // runs the program; reports "status=N" on standard error
  std::string out;     // what reaches the test's standard output
};

void PrintTo(const OutputCase& c, std::ostream* stream) { *stream << c.name; }

class BrokenOutputTest : public OutputFaultTest,
                         public ::testing::WithParamInterface<OutputCase> {};

// A fresh account, so the run also creates its configuration while its output fails: the
// run ends promptly with status 0, and the files are complete.
TEST_P(BrokenOutputTest, RunEndsPromptlyWithStatusZeroAndCompleteFiles) {
  const OutputCase& c = GetParam();
  e2e::Run run;
  run.args = c.args;
  faults::Timed timed = faults::TimedShell(run, c.script);
  const e2e::Result& result = timed.result;

  EXPECT_EQ(result.status, 0) << result;
  EXPECT_EQ(result.err, "status=0\n") << result;
  EXPECT_EQ(result.out, c.out) << result;
  EXPECT_LT(timed.elapsed, faults::kPromptly);
  const faults::ConfigFiles& complete = faults::FreshFiles(c.args);
  EXPECT_EQ(result.ReadHome(faults::kLayoutFile), complete.layout);
  EXPECT_EQ(result.ReadHome(faults::kColorFile), complete.colors);
}

const std::string kStatus = "; echo \"status=$?\" >&2";

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenOutputTest,
    ::testing::Values(
        OutputCase{"Closed", {}, std::string(kDefaultSigpipe) + " >&-" + kStatus, ""},
        OutputCase{"Full", {}, std::string(kDefaultSigpipe) + " >/dev/full" + kStatus, ""},
        // bash for the pipeline's first status; head keeps the first ten bytes of the banner.
        OutputCase{"PipeClosedEarly",
                   {"--noascii"},
                   std::string("exec bash -c '") + kDefaultSigpipe +
                       " | head -c 10; echo \"status=${PIPESTATUS[0]}\" >&2' \"$0\" \"$@\"",
                   "  \x1b[38:2::"},
        // The reader is gone before the first write, and the picture is 189 kB more to write.
        OutputCase{"PipeClosedBeforeThePicture",
                   {"--usepng"},
                   std::string("exec bash -c '{ sleep 0.3; ") + kDefaultSigpipe +
                       "; echo \"status=$?\" >&2; } | true' \"$0\" \"$@\"",
                   ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
