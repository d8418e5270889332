/*
 * Moves the calling process into a new user namespace as its root and tells which ids are mapped
 * there. EnterUserNamespace looks up the subordinate ranges, forks a helper that stays in the
 * outer namespace, unshares, then wakes the helper through a pipe and waits while it has both maps
 * written. A map that is still empty afterwards gets a single entry from the process itself.
 * IdsMapped later reads the same kernel maps, so it reports what was really set up and not what
 * was asked for.
 */
#include "userns.hpp"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <algorithm>
#include <optional>
#include <string_view>

namespace e2e {
namespace {

struct Range {
  unsigned long start = 0;
  unsigned long count = 0;
};

// A file that cannot be opened gives the same empty string as an empty file, and a read error ends
// the text at what came before it.
std::string Slurp(const char* path) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  ::close(fd);
  return text;
}

// The whole field has to be digits: "12x", an empty field and a number too large for the type all
// give 0.
unsigned long Number(std::string_view text) {
  unsigned long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// The first range of /etc/subuid or /etc/subgid ("name-or-id:start:count") that gives the
// other users every id up to 65534, the id of nobody.
std::optional<Range> Subordinate(const char* file, std::string_view name, unsigned long id) {
  std::string text = Slurp(file);
  std::string_view rest = text;
  while (!rest.empty()) {
    std::string_view line = rest.substr(0, rest.find('\n'));
    // Drops the line with its line feed; the minimum covers a last line without one, where size +
    // 1 would pass the end.
    rest.remove_prefix(std::min(rest.size(), line.size() + 1));
    std::size_t first = line.find(':');
    std::size_t second = line.find(':', first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos) continue;
    std::string_view who = line.substr(0, first);
    if (who != name && who != std::to_string(id)) continue;
    Range range{Number(line.substr(first + 1, second - first - 1)), Number(line.substr(second + 1))};
    // "alice:100000:65536" is taken as start 100000, count 65536. An entry with a count of 1000 is
    // passed over, and the search goes on to the later lines.
    if (range.start != 0 && range.count >= 65534) return range;
  }
  return std::nullopt;
}

bool WriteTo(const std::string& path, const std::string& text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The kernel takes an id map in one write only, so a short write counts as failure and is not
  // continued.
  bool whole = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return ::close(fd) == 0 && whole;
}

// Runs newuidmap or newgidmap for `pid`: 0 is `own`, 1 and up the subordinate range.
bool MapThrough(const char* tool, pid_t pid, unsigned long own, Range range) {
  // For pid 4242, own id 1000 and range 100000:65536 the command is "newuidmap 4242 0 1000 1 1
  // 100000 65536": inside, 0 is 1000 outside, and 1 to 65536 are 100000 to 165535.
  std::string args[] = {tool, std::to_string(pid), "0", std::to_string(own), "1",
                        "1", std::to_string(range.start), std::to_string(range.count)};
  char* argv[9];
  for (int i = 0; i < 8; ++i) argv[i] = args[i].data();
  argv[8] = nullptr;
  pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, STDERR_FILENO);
    ::execvp(tool, argv);
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool IdsMapped(unsigned uid, unsigned gid) {
  auto mapped = [](const char* file, unsigned long id) {
    std::string text = Slurp(file);
    std::string_view rest = text;
    while (!rest.empty()) {
      std::string_view line = rest.substr(0, rest.find('\n'));
      rest.remove_prefix(std::min(rest.size(), line.size() + 1));
      unsigned long fields[3] = {};
      int n = 0;
      for (std::size_t at = 0; n < 3 && at < line.size();) {
        at = line.find_first_not_of(' ', at);
        if (at == std::string_view::npos) break;
        std::size_t end = std::min(line.find(' ', at), line.size());
        fields[n++] = Number(line.substr(at, end - at));
        at = end;
      }
      // The first comparison keeps the subtraction from wrapping below zero. With the line "1
      // 100000 65536", id 65534 is inside (65533 < 65536) and id 0 is not.
      if (n == 3 && id >= fields[0] && id - fields[0] < fields[2]) return true;
    }
    return false;
  };
  return mapped("/proc/self/uid_map", uid) && mapped("/proc/self/gid_map", gid);
}

std::string EnterUserNamespace() {
  // Both ids are read before unshare: in a namespace without maps they would read as the overflow
  // id.
  uid_t uid = ::geteuid();
  gid_t gid = ::getegid();
  if (uid == 0) return {};
  const passwd* entry = ::getpwuid(uid);
  std::string name = entry != nullptr ? entry->pw_name : "";
  std::optional<Range> uids = Subordinate("/etc/subuid", name, uid);
  std::optional<Range> gids = Subordinate("/etc/subgid", name, gid);

  // newuidmap must run outside the namespace, so its process is made first and told when
  // the namespace exists.
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return std::string("pipe: ") + std::strerror(errno);
  pid_t self = ::getpid();
  pid_t helper = -1;
  if (uids && gids) {
    helper = ::fork();
    if (helper < 0) return std::string("fork: ") + std::strerror(errno);
    if (helper == 0) {
      ::close(ready[1]);
      char go = 0;
      // Blocks until the parent has unshared. The end of the pipe can show here only because this
      // process closed its own copy of the write end.
      if (::read(ready[0], &go, 1) != 1) ::_exit(1);
      bool done = MapThrough("newuidmap", self, uid, *uids) &&
                  MapThrough("newgidmap", self, gid, *gids);
      ::_exit(done ? 0 : 1);
    }
  }
  ::close(ready[0]);
  int error = ::unshare(CLONE_NEWUSER) == 0 ? 0 : errno;
  // Without the byte the helper reads the end of the pipe and gives up.
  if (error == 0 && helper > 0 && ::write(ready[1], "1", 1) != 1) error = errno;
  ::close(ready[1]);
  // The status is not looked at: the maps tell below how far the helper got. The wait makes sure
  // it has finished before they are read.
  int status = 1;
  if (helper > 0) {
    while (::waitpid(helper, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (error != 0) return std::string("unshare(CLONE_NEWUSER): ") + std::strerror(error);
  // Without subordinate ids only the caller itself can be mapped: root, and no other user.
  bool ok = true;
  // Each map is checked by itself, since a map can be written only once and the helper may have
  // set the first and failed on the second.
  if (Slurp("/proc/self/uid_map").empty()) {
    ok = WriteTo("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
  }
  if (ok && Slurp("/proc/self/gid_map").empty()) {
    // An unprivileged process may write gid_map only after setgroups is denied, so the order
    // matters.
    ok = WriteTo("/proc/self/setgroups", "deny") &&
         WriteTo("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
  }
  if (!ok) return std::string("writing the id maps: ") + std::strerror(errno);
  // The caller's groups outside mean nothing here (refused when setgroups is denied).
  ::setgroups(0, nullptr);
  return {};
}

}  // namespace e2e
