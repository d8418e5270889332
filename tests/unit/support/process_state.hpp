#pragma once

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>

namespace testsupport {

// True when `pid` is gone or has ended and waits to be reaped (a zombie).
inline bool HasEnded(pid_t pid) {
  if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
  std::string path = "/proc/" + std::to_string(pid) + "/stat";
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  char stat[512];
  ssize_t n = ::read(fd, stat, sizeof stat);
  ::close(fd);
  std::string_view text(stat, n > 0 ? static_cast<std::size_t>(n) : 0);
  std::size_t name = text.rfind(") ");
  return name != std::string_view::npos && name + 2 < text.size() &&
         (text[name + 2] == 'Z' || text[name + 2] == 'X');
}

// True once `pid` has ended, waiting up to `within` (whoever reaps it may be slow).
inline bool Ended(pid_t pid, std::chrono::milliseconds within = std::chrono::seconds(2)) {
  auto deadline = std::chrono::steady_clock::now() + within;
  while (!HasEnded(pid)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace testsupport
