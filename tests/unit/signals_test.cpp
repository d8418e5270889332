/*
 * Checks what a process does when a stop signal, a broken pipe or a file size limit hits it, and
 * how the registries of process groups and temporary files fill and empty. The signal tests fork a
 * child that installs the handlers and then receives or raises the signal, because the expected
 * end is often the child's death. The parent judges the wait status and what is left of tools and
 * files. The registry test runs in the test process itself, so it has to give back the slots it
 * takes.
 */
#include "sys/signals.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "support/process_state.hpp"
#include "support/temp_dir.hpp"
#include "sys/process.hpp"

namespace {

using testsupport::Ended;
using testsupport::HasEnded;

// `status` is the raw waitpid value of the child; `tool` stays -1 unless a whole pid came through
// the pipe.
struct StoppedRun {
  int status = 0;
  pid_t tool = -1;
};

// A child that tracks a tool in its own process group (or one whose leader went back to the
// child's group: `leaderLeft`) and the temporary file `temp`, then is sent `signal` while it
// waits.
StoppedRun StopWhileWaiting(int signal, const std::string& temp, bool leaderLeft = false) {
  int ready[2];
  if (pipe(ready) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    sys::InstallSignalHandlers();
    pid_t tool;
    {
      // Covers the span from the fork to the last registration: a stop signal handled in between
      // would find a running tool or a created file that is not yet tracked.
      sys::StopSignalsBlocked blocked;
      tool = fork();
      if (tool == 0) {
        // Parent and tool both call setpgid, so the group exists whichever of them runs first.
        // With `leaderLeft` neither does: the tool stays in the child's group, and the id tracked
        // below names no group, so signalling that group alone would miss the tool.
        if (!leaderLeft) setpgid(0, 0);
        execl("/bin/sleep", "sleep", "300", static_cast<char*>(nullptr));
        _exit(127);
      }
      if (!leaderLeft) setpgid(tool, tool);
      sys::TrackProcessGroup(tool);
      int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
      if (fd < 0) _exit(3);
      close(fd);
      sys::TrackTempFile(temp.c_str());
    }
    // Sent after the tracking is done, so once the parent has read the pid its signal meets a
    // child that is fully set up.
    if (write(ready[1], &tool, sizeof tool) != sizeof tool) _exit(4);
    for (;;) pause();
  }
  close(ready[1]);
  StoppedRun run;
  if (read(ready[0], &run.tool, sizeof run.tool) != sizeof run.tool) run.tool = -1;
  close(ready[0]);
  kill(child, signal);
  waitpid(child, &run.status, 0);
  return run;
}

TEST(StopSignals, KillTheToolsGroupRemoveTheTemporaryAndEndWithTheSignal) {
  for (auto [signal, leaderLeft] : {std::pair{SIGINT, false}, {SIGTERM, false}, {SIGHUP, false},
                                    {SIGQUIT, false}, {SIGTERM, true}}) {
    SCOPED_TRACE(std::string(strsignal(signal)) + (leaderLeft ? ", the leader out of its group" : ""));
    testsupport::TempDir dir;
    std::string temp = dir.path() + "/.conf.tmp";
    // No core file from SIGQUIT's default action.
    rlimit noCore{0, 0};
    // The limit is lowered here because the forked child inherits it, and put back once that child
    // has ended.
    rlimit saved{};
    getrlimit(RLIMIT_CORE, &saved);
    setrlimit(RLIMIT_CORE, &noCore);
    StoppedRun run = StopWhileWaiting(signal, temp, leaderLeft);
    setrlimit(RLIMIT_CORE, &saved);
    ASSERT_GT(run.tool, 0);
    ASSERT_TRUE(WIFSIGNALED(run.status)) << "status " << run.status;
    EXPECT_EQ(WTERMSIG(run.status), signal);
    // The tool is a grandchild, which waitpid cannot wait for here, so its end is looked for with
    // a time limit.
    EXPECT_TRUE(Ended(run.tool, std::chrono::seconds(5))) << "the tool outlived the run";
    if (!HasEnded(run.tool)) kill(run.tool, SIGKILL);
    struct stat st;
    EXPECT_NE(lstat(temp.c_str(), &st), 0) << "the temporary file was left behind";
  }
}

// A banner's process running a real tool batch is stopped: the tools it killed are reaped
// before it ends, so none is left a zombie for whoever adopts it (here the test itself).
TEST(StopSignals, TheKilledToolsAreReapedBeforeTheRunEnds) {
  testsupport::TempDir dir;
  std::string pidFile = dir.path() + "/pid";
  // exec keeps the process id, so the number written by the script is also that of the sleep.
  dir.WriteScript("hang", "echo $$ >> '" + pidFile + "'; exec sleep 60\n");
  std::string tool = dir.path() + "/hang";
  // As subreaper, the test adopts the tools when the banner process dies. One the banner had not
  // reaped would stay here as a zombie, and a zombie still answers kill(pid, 0); ESRCH therefore
  // proves that it was reaped.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal));
    unlink(pidFile.c_str());
    pid_t banner = fork();
    if (banner == 0) {
      rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      sys::InstallSignalHandlers();
      sys::ToolBatch batch;
      batch.Add(tool, {});
      batch.Add(tool, {});
      for (;;) pause();
    }
    auto lines = [&] {
      std::string text = dir.Read("pid");
      return std::count(text.begin(), text.end(), '\n');
    };
    // Waits up to 5 seconds (500 times 10 ms) for both tools to report, so that the signal finds
    // them running.
    for (int i = 0; i < 500 && lines() < 2; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string pids = dir.Read("pid");
    kill(banner, signal);
    int status = 0;
    waitpid(banner, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
    ASSERT_EQ(std::count(pids.begin(), pids.end(), '\n'), 2);
    // `at` steps to the start of each line: for "12\n34\n" it is 0, 3 and then 6, the size, which
    // ends the loop. A text without a final newline would make npos + 1 wrap to 0 and start over.
    for (std::size_t at = 0; at < pids.size(); at = pids.find('\n', at) + 1) {
      pid_t pid = static_cast<pid_t>(std::stol(pids.substr(at)));
      errno = 0;
      EXPECT_TRUE(kill(pid, 0) != 0 && errno == ESRCH) << pid << " was left unreaped";
    }
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

TEST(StopSignals, AnUntrackedFileAndGroupAreLeftAlone) {
  testsupport::TempDir dir;
  std::string kept = dir.path() + "/conf";
  pid_t child = fork();
  if (child == 0) {
    sys::InstallSignalHandlers();
    int fd = open(kept.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) _exit(3);
    close(fd);
    sys::TrackTempFile(kept.c_str());
    sys::UntrackTempFile(kept.c_str());
    // The default action should end the child here; returning from raise would reach _exit(0) and
    // fail the WIFSIGNALED check.
    raise(SIGTERM);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  struct stat st;
  EXPECT_EQ(lstat(kept.c_str(), &st), 0) << "a file no longer tracked was removed";
}

TEST(StopSignals, ASignalTheParentIgnoredStaysIgnored) {
  pid_t child = fork();
  if (child == 0) {
    // Stands for a disposition inherited at start, as under nohup; it must be set before the
    // handlers are installed.
    signal(SIGHUP, SIG_IGN);
    sys::InstallSignalHandlers();
    raise(SIGHUP);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(IgnoredSignals, ABrokenPipeAndAFileSizeLimitFailTheWriteInstead) {
  testsupport::TempDir dir;
  std::string file = dir.path() + "/out";
  pid_t child = fork();
  if (child == 0) {
    sys::InstallSignalHandlers();
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) _exit(10);
    close(pipeEnds[0]);
    if (write(pipeEnds[1], "x", 1) != -1 || errno != EPIPE) _exit(11);
    // With a soft limit of 0 even one byte is too much. By default that raises SIGXFSZ, which
    // would kill the child before it could see EFBIG.
    rlimit limit{0, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
    int fd = open(file.c_str(), O_WRONLY | O_CREAT, 0600);
    if (fd < 0) _exit(12);
    if (write(fd, "x", 1) != -1 || errno != EFBIG) _exit(13);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(SignalRegistry, FullRegistriesRefuseAndFreedSlotsAreReused) {
  // Group ids far above any pid_max, so nothing real is ever named.
  constexpr pid_t kBase = 0x7fff0000;
  for (int i = 0; i < sys::kTrackedGroups; ++i) ASSERT_TRUE(sys::TrackProcessGroup(kBase + i));
  EXPECT_FALSE(sys::TrackProcessGroup(kBase + sys::kTrackedGroups));
  sys::UntrackProcessGroup(kBase + 7);
  EXPECT_TRUE(sys::TrackProcessGroup(kBase + sys::kTrackedGroups));
  // A slot is free again after the loop below, but not here, so this refusal comes while the
  // registry is full.
  EXPECT_FALSE(sys::TrackProcessGroup(0));
  for (int i = 0; i <= sys::kTrackedGroups; ++i) sys::UntrackProcessGroup(kBase + i);
  EXPECT_TRUE(sys::TrackProcessGroup(kBase));
  sys::UntrackProcessGroup(kBase);

  std::string names[sys::kTrackedTempFiles + 1];
  for (int i = 0; i <= sys::kTrackedTempFiles; ++i) names[i] = "/nonexistent/t" + std::to_string(i);
  for (int i = 0; i < sys::kTrackedTempFiles; ++i) ASSERT_TRUE(sys::TrackTempFile(names[i].c_str()));
  EXPECT_FALSE(sys::TrackTempFile(names[sys::kTrackedTempFiles].c_str()));
  sys::UntrackTempFile(names[3].c_str());
  EXPECT_TRUE(sys::TrackTempFile(names[sys::kTrackedTempFiles].c_str()));
  for (const std::string& name : names) sys::UntrackTempFile(name.c_str());
  // The registry has been emptied by now, so the refusal is due to the length: a path of exactly
  // kTrackedPathCapacity characters is already too long.
  EXPECT_FALSE(sys::TrackTempFile(std::string(sys::kTrackedPathCapacity, 'a').c_str()));
  EXPECT_TRUE(sys::TrackTempFile(names[0].c_str()));
  sys::UntrackTempFile(names[0].c_str());
}

}  // namespace
