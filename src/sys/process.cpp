#include "sys/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "sys/text.hpp"

extern char** environ;

namespace sys {
namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

long long NowMs() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int OpenPidfd(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  errno = ENOSYS;
  return -1;
#endif
}

void CloseFd(int fd) {
  if (fd >= 0) ::close(fd);
}

// Reads what is available on `fd` into `out` (dropping bytes past the cap).
// Returns false at end of file or on an error other than EINTR/EAGAIN.
bool ReadAvailable(int fd, std::string& out) {
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      std::size_t room = kMaxCapturedBytes - std::min(out.size(), kMaxCapturedBytes);
      out.append(buffer, std::min(room, static_cast<std::size_t>(n)));
      if (static_cast<std::size_t>(n) < sizeof buffer) return true;
      continue;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

// Reaps the child without blocking when `block` is false. Returns true once reaped.
bool Reap(pid_t pid, CommandResult& result, bool block) {
  int status = 0;
  for (;;) {
    pid_t r = ::waitpid(pid, &status, block ? 0 : WNOHANG);
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) return false;
    if (r == pid && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    return true;  // reaped, or no such child any more
  }
}

}  // namespace

std::string FindProgram(std::string_view name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string_view::npos) return std::string(name);
  const char* env = std::getenv("PATH");
  std::string_view path = env != nullptr ? env : "/usr/local/bin:/usr/bin:/bin";
  for (std::string_view dir : SplitAll(path, ':')) {
    if (dir.empty() || dir.front() != '/') continue;
    std::string candidate(dir);
    if (candidate.back() != '/') candidate += '/';
    candidate += name;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return {};
}

CommandResult RunCommand(std::string_view program, std::initializer_list<std::string_view> args,
                         int timeoutMs) {
  CommandResult result;
  std::string path = FindProgram(program);
  if (path.empty()) return result;

  std::vector<std::string> words;
  words.emplace_back(program);
  for (std::string_view a : args) words.emplace_back(a);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return result;
  int readEnd = fds[0];
  int writeEnd = fds[1];

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, writeEnd, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Tools start as from a shell: default signal handling, nothing blocked, and in a process
  // group of their own so a timeout can stop whatever they started too.
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                                      POSIX_SPAWN_SETPGROUP);

  pid_t pid = -1;
  int spawnError = ::posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(writeEnd);
  if (spawnError != 0) {
    ::close(readEnd);
    return result;
  }
  result.started = true;
  ::fcntl(readEnd, F_SETFL, ::fcntl(readEnd, F_GETFL) | O_NONBLOCK);

  int pidfd = OpenPidfd(pid);
  long long deadline = NowMs() + timeoutMs;
  bool pipeOpen = true;
  bool reaped = false;
  while (!reaped) {
    long long left = deadline - NowMs();
    if (left <= 0) {
      result.timedOut = true;
      break;
    }
    pollfd polls[2];
    nfds_t count = 0;
    if (pipeOpen) polls[count++] = {readEnd, POLLIN, 0};
    if (pidfd >= 0) polls[count++] = {pidfd, POLLIN, 0};
    // Without a pidfd, a tool that closed its output is checked on every few milliseconds.
    int wait = static_cast<int>(std::min<long long>(left, pidfd >= 0 ? left : 5));
    int ready = count == 0 ? (::poll(nullptr, 0, wait)) : ::poll(polls, count, wait);
    if (ready < 0 && errno != EINTR) break;
    if (pipeOpen && ready > 0 && (polls[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      pipeOpen = ReadAvailable(readEnd, result.output);
    }
    bool exitedSignal = pidfd >= 0 && ready > 0 && (polls[count - 1].revents & POLLIN) != 0;
    if (exitedSignal || pidfd < 0 || !pipeOpen) reaped = Reap(pid, result, false);
  }
  if (!reaped) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    Reap(pid, result, true);
  }
  // Whatever the tool wrote before it ended is already in the pipe.
  if (pipeOpen) ReadAvailable(readEnd, result.output);
  CloseFd(pidfd);
  ::close(readEnd);
  return result;
}

std::string RunCommandOneLine(std::string_view program,
                              std::initializer_list<std::string_view> args) {
  std::string out = RunCommand(program, args).output;
  std::erase(out, '\n');
  return out;
}

}  // namespace sys

