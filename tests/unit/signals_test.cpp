#include "sys/signals.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "support/temp_dir.hpp"

namespace {

// True once `pid` has ended (gone, or a zombie waiting for its new parent to reap it).
bool Ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

bool EndsWithin(pid_t pid, std::chrono::seconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (Ended(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return Ended(pid);
}

struct StoppedRun {
  int status = 0;
  pid_t tool = -1;
};

// A child that tracks a tool in its own process group and the temporary file `temp`, then
// is sent `signal` while it waits.
StoppedRun StopWhileWaiting(int signal, const std::string& temp) {
  int ready[2];
  if (pipe(ready) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    sys::InstallSignalHandlers();
    pid_t tool;
    {
      sys::StopSignalsBlocked blocked;
      tool = fork();
      if (tool == 0) {
        setpgid(0, 0);
        execl("/bin/sleep", "sleep", "300", static_cast<char*>(nullptr));
        _exit(127);
      }
      setpgid(tool, tool);
      sys::TrackProcessGroup(tool);
      int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
      if (fd < 0) _exit(3);
      close(fd);
      sys::TrackTempFile(temp.c_str());
    }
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
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal));
    testsupport::TempDir dir;
    std::string temp = dir.path() + "/.conf.tmp";
    // No core file from SIGQUIT's default action.
    rlimit noCore{0, 0};
    rlimit saved{};
    getrlimit(RLIMIT_CORE, &saved);
    setrlimit(RLIMIT_CORE, &noCore);
    StoppedRun run = StopWhileWaiting(signal, temp);
    setrlimit(RLIMIT_CORE, &saved);
    ASSERT_GT(run.tool, 0);
    ASSERT_TRUE(WIFSIGNALED(run.status)) << "status " << run.status;
    EXPECT_EQ(WTERMSIG(run.status), signal);
    EXPECT_TRUE(EndsWithin(run.tool, std::chrono::seconds(5))) << "the tool outlived the run";
    if (!Ended(run.tool)) kill(run.tool, SIGKILL);
    struct stat st;
    EXPECT_NE(lstat(temp.c_str(), &st), 0) << "the temporary file was left behind";
  }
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
  EXPECT_FALSE(sys::TrackTempFile(std::string(sys::kTrackedPathCapacity, 'a').c_str()));
  EXPECT_TRUE(sys::TrackTempFile(names[0].c_str()));
  sys::UntrackTempFile(names[0].c_str());
}

}  // namespace
