/*
 * Spawns a program in its own process group and gathers its output through pipes until the streams
 * are closed and the process is reaped. One loop alternates between a non-blocking waitpid and a
 * poll bounded by the deadline. If time runs out before the process ends, the group is killed and
 * a short grace period begins, in which output is still collected. Descriptors become -1 once
 * closed, which both the loop condition and poll rely on.
 */
#include "capture.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// How long a killed run gets to go away, and strays to let go of its pipes.
constexpr std::chrono::seconds kGrace{2};

// The pointers borrow the strings' storage, so `texts` must outlive the result and stay unchanged.
// The null at the end is the terminator that posix_spawn expects of both lists.
std::vector<char*> Pointers(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

struct Pipe {
  int read = -1;
  int write = -1;
};

bool OpenPipe(Pipe& pipe) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  pipe = {fds[0], fds[1]};
  return true;
}

void Close(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Reads what is there; returns false at end of file or on an error.
bool Drain(int fd, std::string& into) {
  char buffer[8192];
  ssize_t got = ::read(fd, buffer, sizeof buffer);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (got <= 0) return false;
  into.append(buffer, static_cast<std::size_t>(got));
  return true;
}

}  // namespace

Captured Capture(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const std::string& inputPath, bool merged, std::chrono::milliseconds timeout) {
  Captured captured;
  Pipe out;
  Pipe err;
  if (!OpenPipe(out) || (!merged && !OpenPipe(err))) {
    captured.problem = std::string("pipe: ") + std::strerror(errno);
    Close(out.read);
    Close(out.write);
    return captured;
  }

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addopen(&actions, 0, inputPath.c_str(), O_RDONLY, 0);
  // The copies made by dup2 do not inherit close-on-exec, so the program keeps 1 and 2 while the
  // pipe's own descriptors close at exec.
  posix_spawn_file_actions_adddup2(&actions, out.write, 1);
  posix_spawn_file_actions_adddup2(&actions, merged ? out.write : err.write, 2);
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  // Group 0 makes the child the leader of a new group whose id is its pid, which is what lets
  // kill(-pid) reach the descendants that stay in it.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> args = Pointers(argv);
  std::vector<char*> environment = Pointers(env);
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environment.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The parent's write ends have to go, or the pipes would never reach end of file.
  Close(out.write);
  Close(err.write);
  // posix_spawn returns the error number itself, so errno is not consulted here.
  if (spawned != 0) {
    captured.problem = "starting " + argv[0] + ": " + std::strerror(spawned);
    Close(out.read);
    Close(err.read);
    return captured;
  }

  Clock::time_point deadline = Clock::now() + timeout;
  // Readable when the process ends; without it (kernels before 5.3) short waits stand in.
  // (Through syscall: this glibc's <sys/pidfd.h> lacks extern "C".)
  int ending = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  int status = 0;
  bool ended = false;
  while (!ended || out.read >= 0 || err.read >= 0) {
    if (!ended && ::waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      Close(ending);
      // Whatever it left behind in its group would keep the pipes open.
      ::kill(-pid, SIGKILL);
    }
    if (ended && out.read < 0 && err.read < 0) break;
    // Rounding up keeps a rest of 0.3 ms from becoming a wait of 0 ms, which would make the loop
    // spin.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      if (ended) break;  // a writer outside its group still holds a pipe
      if (captured.timedOut) {
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ended = true;
        break;
      }
      captured.timedOut = true;
      ::kill(-pid, SIGKILL);
      deadline = Clock::now() + kGrace;
      continue;
    }
    // poll skips negative descriptors and sets their revents to 0, so closed streams need no
    // special case.
    pollfd fds[3] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}, {ending, POLLIN, 0}};
    int wait = static_cast<int>(ending >= 0 || ended ? left : std::min<long>(left, 10));
    int ready = ::poll(fds, 3, wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      captured.problem = std::string("poll: ") + std::strerror(errno);
      break;
    }
    // Any event counts, since a hang-up can come without POLLIN; the read then returns 0 and the
    // stream is closed.
    if (fds[0].revents != 0 && !Drain(out.read, captured.out)) Close(out.read);
    if (fds[1].revents != 0 && !Drain(err.read, captured.err)) Close(err.read);
  }
  Close(ending);
  Close(out.read);
  Close(err.read);
  // Only a failed poll leaves the loop with the process not yet reaped.
  if (!ended) {
    ::kill(-pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (WIFEXITED(status)) {
    captured.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    captured.signal = WTERMSIG(status);
  }
  return captured;
}

}  // namespace e2e
