#include "sys/process.hpp"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/process_state.hpp"
#include "support/temp_dir.hpp"
#include "support/tool_path.hpp"
#include "sys/signals.hpp"

namespace {

using std::chrono::milliseconds;
using testsupport::TempDir;

// A private directory of scripts first on PATH for the duration of a test.
using ProcessTest = testsupport::ToolPathTest;

using Args = std::vector<std::string>;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int OpenDescriptorCount() {
  int count = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d) != nullptr) ++count;
    closedir(d);
  }
  return count;
}

// Lines in the small file at `path` (0 when it can't be read).
std::size_t LineCount(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  char buffer[4096];
  ssize_t n = fd >= 0 ? read(fd, buffer, sizeof buffer) : 0;
  if (fd >= 0) close(fd);
  return n > 0 ? static_cast<std::size_t>(std::count(buffer, buffer + n, '\n')) : 0u;
}

// Waits up to five seconds for the file at `path` to hold `lines` lines.
bool WaitForLines(const std::string& path, std::size_t lines) {
  for (int i = 0; i < 500 && LineCount(path) < lines; ++i) {
    std::this_thread::sleep_for(milliseconds(10));
  }
  return LineCount(path) >= lines;
}

// The numbers of the file at `path`, one a line, as the tools wrote their pids there.
std::vector<pid_t> RecordedPids(const std::string& path) {
  std::vector<pid_t> pids;
  int fd = open(path.c_str(), O_RDONLY);
  char buffer[4096];
  ssize_t n = fd >= 0 ? read(fd, buffer, sizeof buffer - 1) : 0;
  if (fd >= 0) close(fd);
  buffer[n > 0 ? n : 0] = '\0';
  for (char* p = buffer; *p != '\0';) {
    char* end;
    long pid = std::strtol(p, &end, 10);
    if (end == p || pid <= 0) break;
    pids.push_back(static_cast<pid_t>(pid));
    p = end + (*end == '\n');
  }
  return pids;
}

// What a forked child found: empty when all was well, else what went wrong.
struct ChildVerdict {
  bool hung = false;     // still running at the bound: killed
  std::string problems;  // what the child reported, or why it gave no report
};

// Runs `body` in a forked child so that a hang of the runner is a failure, not a hung test:
// the child is killed at `bound`. `body` returns the problems it found (empty: none).
ChildVerdict InChild(const std::function<std::string()>& body, milliseconds bound) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return {false, "no pipe"};
  pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    std::string problems = body();
    if (!problems.empty() && write(report[1], problems.data(), problems.size()) < 0) _exit(2);
    _exit(0);
  }
  close(report[1]);
  ChildVerdict verdict;
  auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{report[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) == 0) {
      verdict.hung = true;
      kill(child, SIGKILL);
      break;
    }
    char buffer[512];
    ssize_t n = read(report[0], buffer, sizeof buffer);
    if (n <= 0) break;
    verdict.problems.append(buffer, static_cast<std::size_t>(n));
  }
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!verdict.hung && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    verdict.problems += " (the child ended with status " + std::to_string(status) + ")";
  }
  return verdict;
}

// Makes pidfd_open fail with ENOSYS in this process, as on kernels without it. Returns
// whether it took.
bool RefusePidfdOpen() {
#ifdef SYS_pidfd_open
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pidfd_open, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) return false;
  return syscall(SYS_pidfd_open, getpid(), 0) < 0 && errno == ENOSYS;
#else
  return true;
#endif
}

// CPU time this process has used, in seconds.
double OwnCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// --- One tool -----------------------------------------------------------------------------

TEST_F(ProcessTest, CapturesStandardOutputWithSeparateArguments) {
  tools_.WriteScript("tool", "for a in \"$@\"; do printf '[%s]' \"$a\"; done; echo\n");
  sys::CommandResult r = sys::RunCommand("tool", Args{"-srm", "a b", "", "$(x)"});
  EXPECT_TRUE(r.started);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.output, "[-srm][a b][][$(x)]\n");
}

TEST_F(ProcessTest, MissingToolGivesNothing) {
  sys::CommandResult r = sys::RunCommand("no-such-tool-here", {});
  EXPECT_FALSE(r.started);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(sys::RunCommand("", {}).started, false);
  EXPECT_EQ(sys::RunCommand("/nonexistent/tool", {}).started, false);
  // Found, but not a program the system can run.
  tools_.Write("notaprogram", "\x7f" "ELF garbage", 0755);
  EXPECT_EQ(sys::RunCommand(tools_.path() + "/notaprogram", {}).started, false);
}

TEST_F(ProcessTest, FailingToolKeepsItsOutput) {
  tools_.WriteScript("fails", "printf 'partial'; exit 3\n");
  sys::CommandResult r = sys::RunCommand("fails", {});
  EXPECT_EQ(r.output, "partial");
  EXPECT_EQ(r.exitStatus, 3);
}

// Our own standard input is a live pipe with data in it: the tool must read the null device,
// not it, and its standard error must reach nothing of ours.
TEST_F(ProcessTest, StandardErrorIsNeverShownAndStdinIsNullEvenWhenOursIsALivePipe) {
  tools_.WriteScript("noisy", "echo secret >&2; cat; echo done\n");
  TempDir scratch;
  std::string errPath = scratch.path() + "/stderr";
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  ASSERT_EQ(write(input[1], "ours\n", 5), 5);  // the write end stays open: a live pipe
  int savedIn = dup(0);
  int savedErr = dup(2);
  int errFd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(input[0], 0);
  dup2(errFd, 2);
  sys::CommandResult r = sys::RunCommand("noisy", {}, 1000);
  dup2(savedIn, 0);
  dup2(savedErr, 2);
  for (int fd : {savedIn, savedErr, errFd, input[0], input[1]}) close(fd);
  EXPECT_FALSE(r.timedOut) << "cat read our live pipe";
  EXPECT_EQ(r.output, "done\n");  // `cat` read the null device and ended at once
  EXPECT_EQ(scratch.Read("stderr"), "");
}

// The default limit, pinned here once; every other test uses a short one.
TEST(ProcessLimits, TheDefaultsAreThreeSecondsAMegabyteAndEightTools) {
  EXPECT_EQ(sys::kCommandTimeoutMs, 3000);
  EXPECT_EQ(sys::kMaxCapturedBytes, 1048576u);
  EXPECT_EQ(sys::kMaxToolsInFlight, 8u);
}

TEST_F(ProcessTest, HungToolIsKilledAtItsLimitWithItsPartialOutput) {
  tools_.WriteScript("hangs", "echo started; exec sleep 30\n");
  constexpr int kLimitMs = 400;
  auto start = std::chrono::steady_clock::now();
  sys::CommandResult r = sys::RunCommand("hangs", {}, kLimitMs);
  double seconds = SecondsSince(start);
  EXPECT_TRUE(r.timedOut);
  EXPECT_EQ(r.output, "started\n");
  // The limit counts whole milliseconds of the monotonic clock: it may end up to one short.
  EXPECT_GE(seconds, (kLimitMs - 1) / 1000.0);
  EXPECT_LT(seconds, kLimitMs / 1000.0 + 0.4);
  // Killed and reaped: no child is left behind.
  int status;
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
}

// Output closed, the tool lingering: its end of file is noticed once, and the wait for its
// limit costs no processor time.
TEST_F(ProcessTest, ToolThatClosesItsOutputAndLingersTimesOutWithoutSpinning) {
  tools_.WriteScript("closes", "echo bye; exec >&-; exec sleep 30\n");
  double cpuBefore = OwnCpuSeconds();
  sys::CommandResult r = sys::RunCommand("closes", {}, 600);
  double cpu = OwnCpuSeconds() - cpuBefore;
  EXPECT_TRUE(r.timedOut);
  EXPECT_EQ(r.output, "bye\n");
  EXPECT_LT(cpu, 0.15) << "seconds of processor time spent waiting";
}

TEST_F(ProcessTest, BackgroundGrandchildDoesNotHoldTheRunOpen) {
  tools_.WriteScript("forks", "sleep 20 & echo quick\n");
  auto start = std::chrono::steady_clock::now();
  sys::CommandResult r = sys::RunCommand("forks", {});
  EXPECT_EQ(r.output, "quick\n");
  EXPECT_FALSE(r.timedOut);
  EXPECT_LT(SecondsSince(start), 2.0);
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
    EXPECT_FALSE(r.timedOut) << c.name;
    EXPECT_LT(SecondsSince(start), 2.0) << c.name;
    ASSERT_EQ(r.output.size(), c.bytes) << c.name;
    EXPECT_EQ(r.output.find_first_not_of('x'), std::string::npos) << c.name;
    // The text kept never takes more room than the cap.
    EXPECT_LE(r.output.capacity(), sys::kMaxCapturedBytes) << c.name;
  }
}

// A pipe filled at the first read and then silent: the read must not wait for more.
TEST_F(ProcessTest, AFullPipeThenSilenceEndsAtTheLimit) {
  tools_.WriteScript("fills", "head -c 65536 /dev/zero; exec sleep 30\n");
  ChildVerdict verdict = InChild(
      [] {
        sys::CommandResult r = sys::RunCommand("fills", {}, 300);
        if (!r.timedOut || r.output.size() != 65536) {
          return "timedOut " + std::to_string(r.timedOut) + ", " + std::to_string(r.output.size()) +
                 " bytes";
        }
        return std::string();
      },
      milliseconds(3000));
  EXPECT_FALSE(verdict.hung) << "the run hung on a silent full pipe";
  EXPECT_EQ(verdict.problems, "");
}

// The leader moves itself into another process group (ours) and hangs, after leaving a child
// in its own: at its limit both are killed, and the run goes on.
TEST_F(ProcessTest, ALeaderThatLeavesItsGroupIsStillKilledWithItsGroup) {
  if (sys::FindProgram("perl").empty()) GTEST_SKIP() << "no perl to move the leader";
  std::string pids = tools_.path() + "/pids";
  tools_.WriteScript("leaves", "sleep 60 & echo $! > '" + pids + "'; echo $$ >> '" + pids +
                                   "'\nexec perl -e 'setpgrp(0, getpgrp(getppid())) or exit 9; "
                                   "print \"left\\n\"; $| = 1; sleep 60'\n");
  ChildVerdict verdict = InChild(
      [] {
        sys::CommandResult r = sys::RunCommand("leaves", {}, 500);
        return r.timedOut && r.output == "left\n" ? std::string() : "output " + r.output;
      },
      milliseconds(3000));
  EXPECT_FALSE(verdict.hung) << "the run hung on a leader outside its group";
  EXPECT_EQ(verdict.problems, "");
  std::vector<pid_t> recorded = RecordedPids(pids);
  ASSERT_EQ(recorded.size(), 2u);
  for (pid_t pid : recorded) {
    EXPECT_TRUE(testsupport::Ended(pid)) << pid << " still runs";
    if (!testsupport::HasEnded(pid)) kill(pid, SIGKILL);
  }
}

// Where the kernel has no pidfd, a tool's end (its output still held open by a child) is
// noticed within milliseconds all the same, not at its limit.
TEST_F(ProcessTest, WithoutPidfdsAToolsEndIsNoticedPromptly) {
  tools_.WriteScript("forks", "sleep 20 & echo quick; sleep 0.2\n");
  ChildVerdict verdict = InChild(
      [] {
        if (!RefusePidfdOpen()) return std::string("skip");
        auto start = std::chrono::steady_clock::now();
        sys::CommandResult r = sys::RunCommand("forks", {}, 2500);
        double seconds = SecondsSince(start);
        if (r.output != "quick\n" || r.timedOut || seconds >= 1.0) {
          return "output " + r.output + ", " + std::to_string(seconds) + " s";
        }
        return std::string();
      },
      milliseconds(5000));
  if (verdict.problems == "skip") GTEST_SKIP() << "seccomp filters are not available here";
  EXPECT_FALSE(verdict.hung);
  EXPECT_EQ(verdict.problems, "");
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

// The bits of a /proc/self/status signal field in `out`.
unsigned long long SignalField(const std::string& out, std::string_view name) {
  std::size_t at = out.find(name);
  return at == std::string::npos ? ~0ull : std::strtoull(out.c_str() + at + name.size(), nullptr, 16);
}

unsigned long long Bit(int signal) { return 1ull << (signal - 1); }

// A banner's process (its handlers installed, a signal blocked, SIGHUP left ignored by its
// parent): the tool gets the default action for what the banner changed, keeps the ignored
// SIGHUP as a shell would, has nothing blocked and no descriptor of ours.
TEST_F(ProcessTest, ChildrenStartWithTheSignalsWeChangedDefaultAndNoLeakedDescriptors) {
  tools_.WriteScript("sigs", "grep -E '^Sig(Ign|Blk)' /proc/self/status; exec ls /proc/self/fd\n");
  int inherited = InheritableDescriptorCount();
  ChildVerdict verdict = InChild(
      [inherited] {
        signal(SIGHUP, SIG_IGN);
        sys::InstallSignalHandlers();
        sigset_t block;
        sigemptyset(&block);
        sigaddset(&block, SIGUSR1);
        sigprocmask(SIG_BLOCK, &block, nullptr);
        int before = OpenDescriptorCount();
        std::string out = sys::RunCommand("sigs", {}).output;
        std::string problems;
        unsigned long long ignored = SignalField(out, "SigIgn:\t");
        for (int changed : {SIGPIPE, SIGXFSZ}) {
          if (ignored & Bit(changed)) problems += std::string(strsignal(changed)) + " ignored; ";
        }
        if ((ignored & Bit(SIGHUP)) == 0) problems += "SIGHUP no longer ignored; ";
        if (SignalField(out, "SigBlk:\t") != 0) problems += "signals blocked; ";
        // ls lists 0, 1, 2, its own directory descriptor and whatever our parent passed down.
        std::size_t listed = 0;
        for (std::size_t at = out.find("SigIgn"); (at = out.find('\n', at)) != std::string::npos; ++at) {
          ++listed;
        }
        if (listed != 1u + 4u + static_cast<std::size_t>(inherited)) problems += "descriptors leaked; ";
        if (OpenDescriptorCount() != before) problems += "descriptors kept; ";
        return problems.empty() ? problems : problems + out;
      },
      milliseconds(5000));
  EXPECT_FALSE(verdict.hung);
  EXPECT_EQ(verdict.problems, "");
}

// --- Batches ------------------------------------------------------------------------------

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
  // One after the other they would take 6 s.
  EXPECT_LT(SecondsSince(start), 4.0);
  EXPECT_EQ(batch.Take(tickets[0]).output, "") << "a ticket is taken once";
}

// At most kMaxToolsInFlight start before one is taken, and each Take lets exactly one more
// start at once, without waiting for its own Take.
TEST_F(ProcessTest, BatchStartsOneMoreForEachToolTaken) {
  std::string log = tools_.path() + "/log";
  tools_.WriteScript("job", "echo x >> '" + log + "'\n");
  sys::ToolBatch batch;
  std::vector<std::size_t> tickets;
  for (int i = 0; i < 12; ++i) tickets.push_back(batch.Add("job", {}));
  // Wait for the started ones to write their line; the rest wait for a Take.
  ASSERT_TRUE(WaitForLines(log, sys::kMaxToolsInFlight));
  std::this_thread::sleep_for(milliseconds(200));
  EXPECT_EQ(LineCount(log), sys::kMaxToolsInFlight);
  for (std::size_t taken = 1; taken <= 3; ++taken) {
    batch.Take(tickets[taken - 1]);
    EXPECT_TRUE(WaitForLines(log, sys::kMaxToolsInFlight + taken)) << "after " << taken << " taken";
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_EQ(LineCount(log), sys::kMaxToolsInFlight + taken) << "after " << taken << " taken";
  }
  for (std::size_t ticket : tickets) batch.Take(ticket);
  EXPECT_EQ(LineCount(log), 12u);
}

// A hung tool is awaited while another prints a megabyte: the other is read all the while,
// so it ends long before the shared limit with all it printed.
TEST_F(ProcessTest, OtherPipesAreReadWhileOneIsAwaited) {
  tools_.WriteScript("hangs", "exec sleep 30\n");
  tools_.WriteScript("big", "head -c 1000000 /dev/zero | tr '\\0' 'b'\n");
  sys::ToolBatch batch(800);
  std::size_t hung = batch.Add("hangs", {});
  std::size_t big = batch.Add("big", {});
  EXPECT_TRUE(batch.Take(hung).timedOut);
  sys::CommandResult r = batch.Take(big);
  EXPECT_FALSE(r.timedOut) << "stalled on its full pipe";
  EXPECT_EQ(r.output.size(), 1000000u);
}

// Tools that end while another floods its pipe keep every byte they wrote, however their end
// and their last output fall between the reads (no pidfd: ends are noticed by looking).
TEST_F(ProcessTest, ToolsEndingWhileAnotherFloodsKeepTheirOutput) {
  ChildVerdict verdict = InChild(
      [] {
        if (!RefusePidfdOpen()) return std::string("skip");
        std::string problems;
        for (int round = 0; round < 20; ++round) {
          sys::ToolBatch batch;
          std::size_t flood = batch.Add("yes", {});
          std::vector<std::size_t> quick;
          for (int i = 0; i < 7; ++i) {
            quick.push_back(batch.Add("printf", Args{"value " + std::to_string(i)}));
          }
          batch.Take(flood);
          for (int i = 0; i < 7; ++i) {
            std::string out = batch.Take(quick[static_cast<std::size_t>(i)]).output;
            if (out != "value " + std::to_string(i)) problems += "[" + out + "]";
          }
        }
        return problems;
      },
      milliseconds(20000));
  if (verdict.problems == "skip") GTEST_SKIP() << "seccomp filters are not available here";
  EXPECT_FALSE(verdict.hung);
  EXPECT_EQ(verdict.problems, "");
}

// Seventy tools, more than the stop-signal registry holds at once: each is forgotten when it
// ends, so every one runs, and the registry is empty after.
TEST_F(ProcessTest, TheRegistryIsEmptyAfterSeventyTools) {
  tools_.WriteScript("job", "echo \"job $1\"\n");
  for (int i = 0; i < 70; ++i) {
    EXPECT_EQ(sys::RunCommand("job", Args{std::to_string(i)}).output, "job " + std::to_string(i) + "\n");
  }
  // Ids far above any pid_max: nothing real is ever named.
  constexpr pid_t kBase = 0x7fff0000;
  int tracked = 0;
  while (tracked < sys::kTrackedGroups && sys::TrackProcessGroup(kBase + tracked)) ++tracked;
  for (int i = 0; i < tracked; ++i) sys::UntrackProcessGroup(kBase + i);
  EXPECT_EQ(tracked, sys::kTrackedGroups) << "slots still taken";
}

// A tool that can't be tracked (every registry slot taken) is not left running.
TEST_F(ProcessTest, AToolThatCannotBeTrackedIsKilled) {
  tools_.WriteScript("hangs", "echo hello; exec sleep 30\n");
  constexpr pid_t kBase = 0x7fff0000;
  int tracked = 0;
  while (tracked < sys::kTrackedGroups && sys::TrackProcessGroup(kBase + tracked)) ++tracked;
  sys::CommandResult r = sys::RunCommand("hangs", {}, 2000);
  for (int i = 0; i < tracked; ++i) sys::UntrackProcessGroup(kBase + i);
  ASSERT_EQ(tracked, sys::kTrackedGroups);
  EXPECT_FALSE(r.started);
  EXPECT_FALSE(r.timedOut) << "it was left running";
  EXPECT_EQ(r.output, "");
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
    ASSERT_TRUE(WaitForLines(pids, 4));
  }
  std::vector<pid_t> recorded = RecordedPids(pids);
  EXPECT_EQ(recorded.size(), 4u);
  for (pid_t pid : recorded) EXPECT_TRUE(testsupport::Ended(pid)) << pid << " still runs";
}

// The banner's process dies by SIGKILL, nothing of it left to clean up: its tools die too.
TEST_F(ProcessTest, ToolsDieWithTheirParent) {
  std::string pids = tools_.path() + "/pids";
  tools_.WriteScript("hang", "echo $$ >> '" + pids + "'; exec sleep 60\n");
  pid_t banner = fork();
  if (banner == 0) {
    sys::ToolBatch batch;
    batch.Add("hang", {});
    batch.Add("hang", {});
    pause();
    _exit(0);
  }
  ASSERT_TRUE(WaitForLines(pids, 2));
  kill(banner, SIGKILL);
  waitpid(banner, nullptr, 0);
  std::vector<pid_t> recorded = RecordedPids(pids);
  EXPECT_EQ(recorded.size(), 2u);
  for (pid_t pid : recorded) {
    EXPECT_TRUE(testsupport::Ended(pid)) << pid << " outlived the banner";
    if (!testsupport::HasEnded(pid)) kill(pid, SIGKILL);
  }
}

}  // namespace
