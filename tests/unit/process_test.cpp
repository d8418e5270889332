#include "sys/process.hpp"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "support/temp_dir.hpp"
#include "support/tool_path.hpp"

namespace {

using testsupport::TempDir;

// A private directory of scripts first on PATH for the duration of a test.
using ProcessTest = testsupport::ToolPathTest;

int OpenDescriptorCount() {
  int count = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d) != nullptr) ++count;
    closedir(d);
  }
  return count;
}

TEST_F(ProcessTest, CapturesStandardOutputWithSeparateArguments) {
  tools_.WriteScript("tool", "for a in \"$@\"; do printf '[%s]' \"$a\"; done; echo\n");
  sys::CommandResult r = sys::RunCommand("tool", {"-srm", "a b", "", "$(x)"});
  EXPECT_TRUE(r.started);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.output, "[-srm][a b][][$(x)]\n");
  EXPECT_EQ(sys::RunCommandOneLine("tool", {"x", "y"}), "[x][y]");
}

TEST_F(ProcessTest, MissingToolGivesNothing) {
  sys::CommandResult r = sys::RunCommand("no-such-tool-here", {});
  EXPECT_FALSE(r.started);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(sys::RunCommand("", {}).started, false);
  EXPECT_EQ(sys::RunCommand("/nonexistent/tool", {}).started, false);
}

TEST_F(ProcessTest, FailingToolKeepsItsOutput) {
  tools_.WriteScript("fails", "printf 'partial'; exit 3\n");
  sys::CommandResult r = sys::RunCommand("fails", {});
  EXPECT_EQ(r.output, "partial");
  EXPECT_EQ(r.exitStatus, 3);
}

TEST_F(ProcessTest, StandardErrorIsNeverShownAndStdinIsNull) {
  tools_.WriteScript("noisy", "echo secret >&2; cat; echo done\n");
  // Point our own stderr at a file while the tool runs: nothing may reach it.
  TempDir scratch;
  std::string errPath = scratch.path() + "/stderr";
  int saved = dup(2);
  int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(fd, 2);
  sys::CommandResult r = sys::RunCommand("noisy", {});
  dup2(saved, 2);
  close(fd);
  close(saved);
  EXPECT_EQ(r.output, "done\n");  // `cat` read the null device and ended at once
  EXPECT_EQ(scratch.Read("stderr"), "");
}

TEST_F(ProcessTest, HungToolIsKilledAtTheTimeLimitWithItsPartialOutput) {
  tools_.WriteScript("hangs", "echo started; exec sleep 30\n");
  auto start = std::chrono::steady_clock::now();
  sys::CommandResult r = sys::RunCommand("hangs", {});
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(r.timedOut);
  EXPECT_EQ(r.output, "started\n");
  EXPECT_GE(seconds, 2.9);
  EXPECT_LT(seconds, 5.0);
  // Killed and reaped: no child is left behind.
  int status;
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
}

TEST_F(ProcessTest, ToolThatClosesItsOutputAndLingersStillTimesOut) {
  tools_.WriteScript("closes", "echo bye; exec >&-; exec sleep 30\n");
  sys::CommandResult r = sys::RunCommand("closes", {}, 300);
  EXPECT_TRUE(r.timedOut);
  EXPECT_EQ(r.output, "bye\n");
}

TEST_F(ProcessTest, BackgroundGrandchildDoesNotHoldTheRunOpen) {
  tools_.WriteScript("forks", "sleep 20 & echo quick\n");
  auto start = std::chrono::steady_clock::now();
  sys::CommandResult r = sys::RunCommand("forks", {});
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.output, "quick\n");
  EXPECT_FALSE(r.timedOut);
  EXPECT_LT(seconds, 2.0);
}

TEST_F(ProcessTest, OutputStopsAtTheCapAndTheToolIsStopped) {
  struct Case {
    const char* name;
    const char* script;
    std::size_t bytes;
  };
  const Case cases[] = {
      {"just under", "head -c 1048575 /dev/zero | tr '\\0' 'x'\n", sys::kMaxCapturedBytes - 1},
      {"exactly", "head -c 1048576 /dev/zero | tr '\\0' 'x'\n", sys::kMaxCapturedBytes},
      {"ten times as much", "head -c 10485760 /dev/zero | tr '\\0' 'x'\n", sys::kMaxCapturedBytes},
      {"without end", "exec yes x | tr -d '\\n'\n", sys::kMaxCapturedBytes},
  };
  for (const Case& c : cases) {
    tools_.WriteScript("big", c.script);
    auto start = std::chrono::steady_clock::now();
    sys::CommandResult r = sys::RunCommand("big", {});
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(r.timedOut) << c.name;
    EXPECT_LT(seconds, 2.0) << c.name;
    ASSERT_EQ(r.output.size(), c.bytes) << c.name;
    EXPECT_EQ(r.output.find_first_not_of('x'), std::string::npos) << c.name;
  }
}

TEST_F(ProcessTest, RelativeAndEmptyPathElementsAreNeverSearched) {
  TempDir cwd;
  cwd.WriteScript("localtool", "echo ran\n");
  char* cwdName = get_current_dir_name();
  std::string here = cwdName;
  free(cwdName);
  ASSERT_EQ(chdir(cwd.path().c_str()), 0);
  setenv("PATH", (std::string(":.:./:") + tools_.path()).c_str(), 1);
  sys::CommandResult r = sys::RunCommand("localtool", {});
  ASSERT_EQ(chdir(here.c_str()), 0);
  EXPECT_FALSE(r.started);
  EXPECT_EQ(r.output, "");
  // A name holding "/" is run as given.
  EXPECT_EQ(sys::RunCommand(cwd.path() + "/localtool", {}).output, "ran\n");
}

// Descriptors above 2 that a child would inherit from this process (set up by whoever
// started the tests, not by us).
int InheritableDescriptorCount() {
  int count = 0;
  for (int fd = 3; fd < 1024; ++fd) {
    int flags = fcntl(fd, F_GETFD);
    if (flags >= 0 && (flags & FD_CLOEXEC) == 0) ++count;
  }
  return count;
}

TEST_F(ProcessTest, ChildrenStartWithDefaultSignalsAndNoLeakedDescriptors) {
  tools_.WriteScript("sigs", "grep -E '^Sig(Ign|Blk)' /proc/self/status; exec ls /proc/self/fd\n");
  signal(SIGPIPE, SIG_IGN);
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGUSR1);
  sigprocmask(SIG_BLOCK, &block, &old);
  int before = OpenDescriptorCount();
  int inherited = InheritableDescriptorCount();
  std::string out = sys::RunCommand("sigs", {}).output;
  int after = OpenDescriptorCount();
  sigprocmask(SIG_SETMASK, &old, nullptr);
  signal(SIGPIPE, SIG_DFL);

  auto field = [&](std::string_view name) {
    std::size_t at = out.find(name);
    return at == std::string::npos ? ~0ull : std::strtoull(out.c_str() + at + name.size(), nullptr, 16);
  };
  EXPECT_EQ(field("SigIgn:\t") & (1ull << (SIGPIPE - 1)), 0u) << out;
  EXPECT_EQ(field("SigBlk:\t"), 0u) << out;
  // ls lists 0, 1, 2, its own directory descriptor and whatever our parent passed down.
  std::size_t listed = 0;
  for (std::size_t at = out.find("SigIgn"); (at = out.find('\n', at)) != std::string::npos; ++at) ++listed;
  EXPECT_EQ(listed, 1u + 4u + static_cast<std::size_t>(inherited)) << out;
  EXPECT_EQ(before, after);
}

}  // namespace

namespace {

// Lines in the small file at `path` (0 when it can't be read).
std::size_t LineCount(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  char buffer[256];
  ssize_t n = fd >= 0 ? read(fd, buffer, sizeof buffer) : 0;
  if (fd >= 0) close(fd);
  return n > 0 ? static_cast<std::size_t>(std::count(buffer, buffer + n, '\n')) : 0u;
}

// Twenty tools in one batch: each result is its own tool's, taken in any order, and at most
// kMaxToolsInFlight run before the first is taken.
TEST_F(ProcessTest, BatchRunsToolsTogetherWithinTheInFlightBound) {
  std::string log = tools_.path() + "/log";
  tools_.WriteScript("job", "echo start >> '" + log + "'; sleep 0.3; echo \"job $1\"\n");
  sys::ToolBatch batch;
  std::vector<std::size_t> tickets;
  for (int i = 0; i < 20; ++i) {
    std::vector<std::string> args = {std::to_string(i)};
    tickets.push_back(batch.Add("job", args));
  }
  auto start = std::chrono::steady_clock::now();
  // The last before the first: taking out of order still gives each its own output.
  EXPECT_EQ(batch.Take(tickets[19]).output, "job 19\n");
  for (int i = 0; i < 19; ++i) {
    sys::CommandResult r = batch.Take(tickets[static_cast<std::size_t>(i)]);
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.output, "job " + std::to_string(i) + "\n");
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // One after the other they would take 6 s.
  EXPECT_LT(seconds, 4.0);
  EXPECT_EQ(batch.Take(tickets[0]).output, "") << "a ticket is taken once";
}

TEST_F(ProcessTest, BatchStartsNoMoreThanTheBoundBeforeOneIsTaken) {
  std::string log = tools_.path() + "/log";
  tools_.WriteScript("job", "echo x >> '" + log + "'\n");
  sys::ToolBatch batch;
  std::vector<std::size_t> tickets;
  for (int i = 0; i < 12; ++i) tickets.push_back(batch.Add("job", {}));
  auto lines = [&] { return LineCount(log); };
  // Wait for the started ones to write their line; the rest wait for a Take.
  for (int i = 0; i < 500 && lines() < sys::kMaxToolsInFlight; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(lines(), sys::kMaxToolsInFlight);
  for (std::size_t ticket : tickets) batch.Take(ticket);
  EXPECT_EQ(lines(), 12u);
}

// True once `pid` is gone or a zombie, waiting up to a second (whoever reaps it may be slow).
bool Ended(pid_t pid) {
  for (int i = 0; i < 100; ++i) {
    std::string path = "/proc/" + std::to_string(pid) + "/stat";
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return true;
    char stat[512];
    ssize_t n = read(fd, stat, sizeof stat - 1);
    close(fd);
    std::string_view text(stat, n > 0 ? static_cast<std::size_t>(n) : 0);
    std::size_t name = text.rfind(") ");
    if (name != std::string_view::npos && name + 2 < text.size() &&
        (text[name + 2] == 'Z' || text[name + 2] == 'X')) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A batch that ends before its tools do kills them, with what they started.
TEST_F(ProcessTest, DestroyedBatchLeavesNoToolRunning) {
  std::string pids = tools_.path() + "/pids";
  tools_.WriteScript("hang", "sleep 60 & echo $! >> '" + pids + "'; echo $$ >> '" + pids + "'; wait\n");
  {
    sys::ToolBatch batch;
    batch.Add("hang", {});
    batch.Add("hang", {});
    // Until both have written their pid and their child's.
    for (int i = 0; i < 500 && LineCount(pids) < 4; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  int fd = open(pids.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  char buffer[256];
  ssize_t n = read(fd, buffer, sizeof buffer - 1);
  close(fd);
  ASSERT_GT(n, 0);
  buffer[n] = '\0';
  int count = 0;
  for (char* p = buffer; *p != '\0';) {
    pid_t pid = static_cast<pid_t>(std::strtol(p, &p, 10));
    if (pid <= 0) break;
    ++count;
    EXPECT_TRUE(Ended(pid)) << pid << " still runs";
    while (*p == '\n') ++p;
  }
  EXPECT_EQ(count, 4);
}

}  // namespace
