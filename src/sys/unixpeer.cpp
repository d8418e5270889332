#include "sys/unixpeer.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "sys/fs.hpp"
#include "sys/text.hpp"

namespace sys {
namespace {

// /proc/PID/comm holds at most 15 bytes and a "\n"; anything longer is not a command name.
constexpr std::size_t kCommReadBytes = 64;
// The file is made by the kernel on reading: nothing to wait for.
constexpr int kCommWaitMs = 0;

}  // namespace

pid_t SocketPeerPid(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address needs room for its final NUL; a longer path would name another socket.
  if (path.empty() || path.size() >= sizeof address.sun_path) return 0;
  std::memcpy(address.sun_path, path.data(), path.size());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  pid_t pid = 0;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer) {
      pid = peer.pid > 0 ? peer.pid : 0;
    }
  }
  ::close(fd);
  return pid;
}

std::string ProcessName(pid_t pid) {
  if (pid <= 0) return {};
  FileContents comm =
      ReadFileStart("/proc/" + DecimalText(pid) + "/comm", kCommReadBytes, kCommWaitMs);
  if (comm.error != 0) return {};
  std::string name = std::move(comm.data);
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

}  // namespace sys
