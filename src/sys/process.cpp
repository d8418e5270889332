#include "sys/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sys/clock.hpp"
#include "sys/signals.hpp"
#include "sys/split.hpp"
#include "sys/text.hpp"

extern char** environ;

namespace sys {
namespace {

// Without a pidfd, an ended tool is noticed by looking this often.
constexpr int kEndCheckMs = 5;

// The stack a new tool runs on between its start and its exec (it shares our memory).
constexpr std::size_t kStartStackBytes = 32 * 1024;

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool OutOfDescriptors(int error) { return error == EMFILE || error == ENFILE; }

int OpenPidfd(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  errno = ENOSYS;
  return -1;
#endif
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Appends what is available on `fd` to `out`, up to kMaxCapturedBytes in all; the text never
// holds more room than that either. Returns false at end of file or on an error other than
// EINTR/EAGAIN.
bool ReadAvailable(int fd, std::string& out) {
  char buffer[65536];
  for (;;) {
    std::size_t want = std::min(kMaxCapturedBytes - std::min(out.size(), kMaxCapturedBytes),
                                sizeof buffer);
    if (want == 0) return true;
    ssize_t n = ::read(fd, buffer, want);
    if (n > 0) {
      std::size_t got = static_cast<std::size_t>(n);
      if (out.size() + got > out.capacity()) {
        // reserve() may round up past the cap: the text moves into one of the exact size.
        std::string grown;
        grown.reserve(std::min(kMaxCapturedBytes, std::max(out.size() + got, 2 * out.capacity())));
        grown.append(out);
        out.swap(grown);
      }
      out.append(buffer, got);
      if (got < want) return true;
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

// What a new tool needs between its start and its exec. It runs in our memory while we
// wait, so it only makes async-signal-safe calls and reports a failure through `error`.
struct Launch {
  const char* path;
  char** argv;
  int readEnd;
  int writeEnd;
  pid_t parent;
  int error = 0;
};

[[noreturn]] void LaunchFailed(Launch& launch) {
  launch.error = errno != 0 ? errno : ECHILD;
  ::_exit(127);
}

// Tools start as from a shell: the default action for what we changed, nothing blocked,
// standard input and error on the null device, in a process group of their own so that a
// limit or a stop signal ends whatever they started too, and killed if we die.
__attribute__((no_sanitize("address", "undefined"))) int LaunchTool(void* arg) {
  Launch& launch = *static_cast<Launch*>(arg);
  DefaultChangedSignals();
  if (::setpgid(0, 0) != 0) LaunchFailed(launch);
  // We may have died before the death signal was set: then nobody reads the output.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != launch.parent) {
    LaunchFailed(launch);
  }
  // The read end is ours alone, and its slot is needed where descriptors are few.
  ::close(launch.readEnd);
  if (launch.writeEnd == STDOUT_FILENO) {
    if (::fcntl(STDOUT_FILENO, F_SETFD, 0) != 0) LaunchFailed(launch);
  } else if (::dup2(launch.writeEnd, STDOUT_FILENO) < 0) {
    LaunchFailed(launch);
  }
  int null = ::open("/dev/null", O_RDWR);
  if (null < 0) LaunchFailed(launch);
  for (int fd : {STDIN_FILENO, STDERR_FILENO}) {
    if (null != fd && ::dup2(null, fd) < 0) LaunchFailed(launch);
  }
  if (null > STDERR_FILENO) ::close(null);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(launch.path, launch.argv, environ);
  LaunchFailed(launch);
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
  int pidfd = -1;  // readable once the tool has ended; -1 where there is none
  std::int64_t deadline = 0;
  CommandResult result;
};

// One polled descriptor of a running tool.
struct ToolBatch::Watch {
  Tool* tool;
  bool isPidfd;
};

ToolBatch::ToolBatch(int timeoutMs) : timeoutMs_(timeoutMs), self_(::getpid()) {}

ToolBatch::~ToolBatch() {
  for (Tool& tool : tools_) {
    if (tool.state == Tool::State::Running) Finish(tool, true);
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
  // A ticket taken out of order starts whatever is queued before it first; one that waits
  // for descriptors waits for an earlier tool to end.
  while (tool.state == Tool::State::Queued) {
    // Where polling itself fails, waiting is no use: the tool starts as it would alone.
    if (!StartNext(true) && !Step()) StartNext(false);
  }
  Pump(tool);
  tool.state = Tool::State::Taken;
  --inFlight_;
  CommandResult result = std::move(tool.result);
  tool.words = {};
  StartQueued();
  return result;
}

void ToolBatch::StartQueued() {
  while (nextToStart_ < tools_.size() && inFlight_ < kMaxToolsInFlight && StartNext(true)) {
  }
}

// Starts the next queued tool, or finds it can't start at all (it is then done, with
// nothing). Returns false when it has to wait (`mayWait`) for a running tool to give back
// descriptors.
bool ToolBatch::StartNext(bool mayWait) {
  Tool& tool = tools_[nextToStart_];
  Start outcome = TryStart(tool, false);
  if (outcome == Start::NoDescriptors) {
    if (mayWait && AnyRunning()) {
      tool.state = Tool::State::Queued;  // still to start, once a running tool ends
      return false;
    }
    // Nothing of ours will give a descriptor back: the tool runs as it would alone.
    TryStart(tool, true);
  }
  ++nextToStart_;
  ++inFlight_;
  return true;
}

bool ToolBatch::AnyRunning() const {
  return std::any_of(tools_.begin(), tools_.end(),
                     [](const Tool& tool) { return tool.state == Tool::State::Running; });
}

// `alone`: no other tool runs, so the spare descriptor that the rest of the run needs while
// tools run is not asked for, and no pidfd is taken in its place.
ToolBatch::Start ToolBatch::TryStart(Tool& tool, bool alone) {
  tool.state = Tool::State::Done;  // unless it starts below
  std::string path = FindProgram(tool.words.front());
  if (path.empty()) return Start::Failed;

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    return OutOfDescriptors(errno) ? Start::NoDescriptors : Start::Failed;
  }
  if (!alone) {
    // The probes still open files while tools run: one descriptor must stay free.
    int spare = ::fcntl(fds[1], F_DUPFD_CLOEXEC, 0);
    if (spare < 0) {
      int error = errno;
      ::close(fds[0]);
      ::close(fds[1]);
      return OutOfDescriptors(error) ? Start::NoDescriptors : Start::Failed;
    }
    ::close(spare);
  }

  std::vector<char*> argv;
  for (std::string& w : tool.words) argv.push_back(w.data());
  argv.push_back(nullptr);
  Launch launch{path.c_str(), argv.data(), fds[0], fds[1], self_};
  alignas(16) char stack[kStartStackBytes];

  // Nothing may be handled between the start and the tracking: a stop signal would leave the
  // tool running, and no handler of ours may run in the starting tool.
  sigset_t all, previous;
  ::sigfillset(&all);
  ::sigprocmask(SIG_SETMASK, &all, &previous);
  // The parent waits until the tool has exec'd or failed, as with vfork.
  tool.pid = ::clone(LaunchTool, stack + sizeof stack, CLONE_VM | CLONE_VFORK | SIGCHLD, &launch);
  bool tracked = tool.pid > 0 && launch.error == 0 && TrackProcessGroup(tool.pid);
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
  int error = tool.pid > 0 ? launch.error : errno;
  ::close(fds[1]);

  if (!tracked) {
    ::close(fds[0]);
    if (tool.pid > 0) {
      // Started but unreachable by a stop signal (every registry slot taken): not left running.
      if (error == 0) ::kill(-tool.pid, SIGKILL);
      ::kill(tool.pid, SIGKILL);
      CommandResult ignored;
      Reap(tool.pid, ignored);
    }
    tool.pid = -1;
    return OutOfDescriptors(error) ? Start::NoDescriptors : Start::Failed;
  }
  tool.state = Tool::State::Running;
  tool.result.started = true;
  tool.out = fds[0];
  ::fcntl(tool.out, F_SETFL, O_NONBLOCK);
  if (!alone) tool.pidfd = OpenPidfd(tool.pid);
  tool.deadline = NowMs() + timeoutMs_;
  return Start::Started;
}

void ToolBatch::Pump(Tool& awaited) {
  while (awaited.state == Tool::State::Running) {
    if (!Step()) break;
    StartQueued();
  }
  if (awaited.state == Tool::State::Running) Finish(awaited, true);
}

// Waits once for the first output, end or limit among the running tools and handles what
// came. Returns false when polling fails.
bool ToolBatch::Step() {
  int wait = CollectPolls();
  std::vector<pollfd> polls;
  polls.reserve(watches_.size());
  for (const Watch& watch : watches_) {
    polls.push_back({watch.isPidfd ? watch.tool->pidfd : watch.tool->out, POLLIN, 0});
  }
  if (wait < 0 && polls.empty()) return true;  // nothing left running
  int ready = ::poll(polls.data(), polls.size(), wait);
  if (ready < 0) return errno == EINTR;
  for (std::size_t i = 0; i < polls.size(); ++i) {
    if ((polls[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) watches_[i].tool = nullptr;
  }
  ReadReadyPipes();
  FinishEndedTools();
  return true;
}

// Stops the tools past their limit and lists the descriptors of the others. Returns how
// long to wait for them, in milliseconds (-1: no tool is running).
int ToolBatch::CollectPolls() {
  watches_.clear();
  std::int64_t now = NowMs();
  std::int64_t wait = -1;
  for (Tool& tool : tools_) {
    if (tool.state != Tool::State::Running) continue;
    if (now >= tool.deadline) {
      tool.result.timedOut = true;
      Finish(tool, true);
      continue;
    }
    std::int64_t left = tool.deadline - now;
    if (tool.pidfd < 0) left = std::min<std::int64_t>(left, kEndCheckMs);
    wait = wait < 0 ? left : std::min(wait, left);
    if (tool.out >= 0) watches_.push_back({&tool, false});
    if (tool.pidfd >= 0) watches_.push_back({&tool, true});
  }
  return static_cast<int>(wait);
}

void ToolBatch::ReadReadyPipes() {
  for (const Watch& watch : watches_) {
    if (watch.tool == nullptr || watch.isPidfd) continue;
    Tool& tool = *watch.tool;
    if (tool.state != Tool::State::Running) continue;
    bool open = ReadAvailable(tool.out, tool.result.output);
    if (tool.result.output.size() >= kMaxCapturedBytes) {
      Finish(tool, true);
    } else if (!open) {
      CloseFd(tool.out);
    }
  }
}

void ToolBatch::FinishEndedTools() {
  for (const Watch& watch : watches_) {
    if (watch.tool != nullptr && watch.isPidfd && watch.tool->state == Tool::State::Running) {
      Finish(*watch.tool, false);
    }
  }
  for (Tool& tool : tools_) {
    if (tool.state == Tool::State::Running && tool.pidfd < 0 && HasEnded(tool.pid)) {
      Finish(tool, false);
    }
  }
}

void ToolBatch::Finish(Tool& tool, bool kill) {
  // The leader is not reaped yet (a zombie at most), so the group id is still ours: whatever
  // the tool left behind in its group goes with it. A leader that moved to another group is
  // killed by its own id.
  ::kill(-tool.pid, SIGKILL);
  if (kill) ::kill(tool.pid, SIGKILL);
  UntrackProcessGroup(tool.pid);
  Reap(tool.pid, tool.result);
  // What the tool wrote before it ended may still be in the pipe.
  if (tool.out >= 0) ReadAvailable(tool.out, tool.result.output);
  // Its descriptors go back at once, for the tools waiting for them.
  CloseFd(tool.out);
  CloseFd(tool.pidfd);
  tool.state = Tool::State::Done;
}

CommandResult RunCommand(std::string_view program, std::span<const std::string> args,
                         int timeoutMs) {
  ToolBatch batch(timeoutMs);
  return batch.Take(batch.Add(program, args));
}

}  // namespace sys
