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

#include "sys/signals.hpp"
#include "sys/split.hpp"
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

// Reads what is available on `fd` into `out`, up to kMaxCapturedBytes in all.
// Returns false at end of file or on an error other than EINTR/EAGAIN.
bool ReadAvailable(int fd, std::string& out) {
  char buffer[65536];
  for (;;) {
    std::size_t room = kMaxCapturedBytes - std::min(out.size(), kMaxCapturedBytes);
    if (room == 0) return true;
    ssize_t n = ::read(fd, buffer, std::min(room, sizeof buffer));
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
      if (static_cast<std::size_t>(n) < std::min(room, sizeof buffer)) return true;
      continue;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

// True once `pid` has ended; it is left a zombie, so its process-group id stays reserved
// until Reap.
bool HasEnded(pid_t pid) {
  siginfo_t info{};
  for (;;) {
    int r = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if (r < 0 && errno == EINTR) continue;
    return r < 0 || info.si_pid == pid;  // an error: no such child any more
  }
}

// Waits for `pid` and records how it ended.
void Reap(pid_t pid, CommandResult& result) {
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  if (r == pid && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
}

}  // namespace

std::string FindProgram(std::string_view name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string_view::npos) return std::string(name);
  // No PATH, or an empty one, names no directory to search.
  const char* env = std::getenv("PATH");
  if (env == nullptr) return {};
  for (std::string_view dir : Split(env, ':')) {
    if (dir.empty() || dir.front() != '/') continue;
    std::string candidate(dir);
    if (candidate.back() != '/') candidate += '/';
    candidate += name;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return {};
}

struct ToolBatch::Tool {
  std::vector<std::string> words;  // the program's name as given, then its arguments
  enum class State { Queued, Running, Done, Taken } state = State::Queued;
  pid_t pid = -1;
  int out = -1;    // read end of the tool's standard output
  int pidfd = -1;  // readable once the tool has ended; -1 where the kernel has none
  long long deadline = 0;
  CommandResult result;
};

ToolBatch::ToolBatch(int timeoutMs) : timeoutMs_(timeoutMs) {}

ToolBatch::~ToolBatch() {
  for (Tool& tool : tools_) {
    if (tool.state == Tool::State::Running) Finish(tool, true);
    for (int fd : {tool.out, tool.pidfd}) CloseFd(fd);
  }
}

std::size_t ToolBatch::Add(std::string_view program, std::span<const std::string> args) {
  Tool& tool = tools_.emplace_back();
  tool.words.emplace_back(program);
  tool.words.insert(tool.words.end(), args.begin(), args.end());
  StartQueued();
  return tools_.size() - 1;
}

CommandResult ToolBatch::Take(std::size_t ticket) {
  if (ticket >= tools_.size() || tools_[ticket].state == Tool::State::Taken) return {};
  Tool& tool = tools_[ticket];
  // A ticket taken out of order starts whatever is queued before it first.
  while (tool.state == Tool::State::Queued) {
    Start(tools_[nextToStart_++]);
  }
  Pump(tool);
  tool.state = Tool::State::Taken;
  --inFlight_;
  for (int fd : {tool.out, tool.pidfd}) CloseFd(fd);
  tool.out = tool.pidfd = -1;
  CommandResult result = std::move(tool.result);
  tool.words = {};
  StartQueued();
  return result;
}

void ToolBatch::StartQueued() {
  while (nextToStart_ < tools_.size() && inFlight_ < kMaxToolsInFlight) {
    Start(tools_[nextToStart_++]);
  }
}

void ToolBatch::Start(Tool& tool) {
  ++inFlight_;
  tool.state = Tool::State::Done;  // unless it starts below
  std::string path = FindProgram(tool.words.front());
  if (path.empty()) return;

  std::vector<char*> argv;
  for (std::string& w : tool.words) argv.push_back(w.data());
  argv.push_back(nullptr);

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Tools start as from a shell: default signal handling, nothing blocked, and in a process
  // group of their own so that a limit or a stop signal ends whatever they started too.
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                                      POSIX_SPAWN_SETPGROUP);
  int spawnError;
  {
    // A stop signal between the start and the tracking would leave the tool running.
    StopSignalsBlocked blocked;
    spawnError = ::posix_spawn(&tool.pid, path.c_str(), &actions, &attr, argv.data(), environ);
    if (spawnError == 0) TrackProcessGroup(tool.pid);
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(fds[1]);
  if (spawnError != 0) {
    ::close(fds[0]);
    return;
  }
  tool.state = Tool::State::Running;
  tool.result.started = true;
  tool.out = fds[0];
  ::fcntl(tool.out, F_SETFL, ::fcntl(tool.out, F_GETFL) | O_NONBLOCK);
  tool.pidfd = OpenPidfd(tool.pid);
  tool.deadline = NowMs() + timeoutMs_;
}

void ToolBatch::Pump(Tool& awaited) {
  std::vector<pollfd> polls;
  std::vector<Tool*> owners;
  while (awaited.state == Tool::State::Running) {
    polls.clear();
    owners.clear();
    long long now = NowMs();
    long long wait = -1;
    for (Tool& tool : tools_) {
      if (tool.state != Tool::State::Running) continue;
      if (now >= tool.deadline) {
        tool.result.timedOut = true;
        Finish(tool, true);
        continue;
      }
      long long left = tool.deadline - now;
      // Without a pidfd, an ended tool is noticed by looking every few milliseconds.
      if (tool.pidfd < 0) left = std::min(left, 5LL);
      wait = wait < 0 ? left : std::min(wait, left);
      if (tool.out >= 0) {
        polls.push_back({tool.out, POLLIN, 0});
        owners.push_back(&tool);
      }
      if (tool.pidfd >= 0) {
        polls.push_back({tool.pidfd, POLLIN, 0});
        owners.push_back(&tool);
      }
    }
    if (awaited.state != Tool::State::Running) break;
    int ready = ::poll(polls.data(), polls.size(), static_cast<int>(wait));
    if (ready < 0 && errno != EINTR) break;
    for (std::size_t i = 0; i < polls.size(); ++i) {
      Tool& tool = *owners[i];
      if (tool.state != Tool::State::Running || (polls[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
        continue;
      }
      if (polls[i].fd == tool.out) {
        bool open = ReadAvailable(tool.out, tool.result.output);
        if (tool.result.output.size() >= kMaxCapturedBytes) {
          Finish(tool, true);
        } else if (!open) {
          ::close(tool.out);
          tool.out = -1;
        }
      }
    }
    for (Tool& tool : tools_) {
      if (tool.state == Tool::State::Running && HasEnded(tool.pid)) Finish(tool, false);
    }
  }
  if (awaited.state == Tool::State::Running) Finish(awaited, true);
}

void ToolBatch::Finish(Tool& tool, bool kill) {
  // The leader is not reaped yet (a zombie at most), so the group id is still ours: whatever
  // the tool left behind in its group goes with it.
  ::kill(-tool.pid, SIGKILL);
  if (kill) ::kill(tool.pid, SIGKILL);
  UntrackProcessGroup(tool.pid);
  Reap(tool.pid, tool.result);
  // What the tool wrote before it ended is already in the pipe.
  if (tool.out >= 0) ReadAvailable(tool.out, tool.result.output);
  tool.state = Tool::State::Done;
}

CommandResult RunCommand(std::string_view program, std::initializer_list<std::string_view> args,
                         int timeoutMs) {
  ToolBatch batch(timeoutMs);
  return batch.Take(batch.Add(program, std::vector<std::string>(args.begin(), args.end())));
}

std::string RunCommandOneLine(std::string_view program,
                              std::initializer_list<std::string_view> args) {
  std::string out = RunCommand(program, args).output;
  std::erase(out, '\n');
  return out;
}

}  // namespace sys

