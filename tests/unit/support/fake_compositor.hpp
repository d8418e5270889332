#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace testsupport {

// A stand-in for a Wayland compositor: a child process whose command name is `comm` (as the
// kernel keeps it, at most 15 bytes) listening on the Unix stream socket at `path`. It never
// accepts, so connections stay in its backlog; with a backlog of 0 the first connection
// fills it (Fill). Stopped, and the socket removed, when the object goes.
class FakeCompositor {
 public:
  FakeCompositor(const std::string& path, const std::string& comm, int backlog = 16)
      : path_(path) {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    pid_t child = ::fork();
    if (child == 0) {
      ::close(ready[0]);
      // Only async-signal-safe calls from here: the test program may have threads. A test
      // program that dies takes its compositor along.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
      ::prctl(PR_SET_NAME, comm.c_str(), 0, 0, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (path.size() >= sizeof address.sun_path) ::_exit(1);
      std::memcpy(address.sun_path, path.data(), path.size());
      int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
          ::listen(fd, backlog) != 0) {
        ::_exit(1);
      }
      char ok = 'y';
      if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
      ::close(ready[1]);
      while (true) ::pause();
    }
    ::close(ready[1]);
    if (child < 0) {
      ::close(ready[0]);
      return;
    }
    pid_ = child;
    char ok = 0;
    listening_ = ::read(ready[0], &ok, 1) == 1 && ok == 'y';
    ::close(ready[0]);
  }

  ~FakeCompositor() {
    for (int fd : held_) ::close(fd);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::unlink(path_.c_str());
  }
  FakeCompositor(const FakeCompositor&) = delete;
  FakeCompositor& operator=(const FakeCompositor&) = delete;

  // True when the child is listening on the socket.
  bool listening() const { return listening_; }
  pid_t pid() const { return pid_; }
  const std::string& path() const { return path_; }

  // Connects to the socket, without waiting, until the backlog refuses one more (EAGAIN),
  // and holds those connections. Returns true when the backlog ended up full.
  bool Fill() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path_.data(), path_.size());
    for (int i = 0; i < 1024; ++i) {
      int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      if (fd < 0) return false;
      if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        int error = errno;
        ::close(fd);
        return error == EAGAIN;
      }
      held_.push_back(fd);
    }
    return false;
  }

 private:
  std::string path_;
  pid_t pid_ = -1;
  bool listening_ = false;
  std::vector<int> held_;
};

}  // namespace testsupport
