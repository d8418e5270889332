/*
 * Makes the temporary folder that holds one run, and reads, writes and lists the files in it. The
 * writing helpers hand back a problem as text, empty on success, so a caller can chain steps and
 * stop at the first failure. Owner and mode are set by explicit calls after creation.
 */
#include "folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace e2e {
namespace {

// Reads errno, so it has to run straight after the failed call; WriteFile builds the text before
// close() can overwrite errno.
std::string Problem(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

RunFolder::RunFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                        "/glimmerpaw-e2e-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) return;
  // mkdtemp() makes the folder with mode 0700, which would shut out a run under another user id.
  if (::chmod(buffer.data(), 0755) != 0) {
    ::rmdir(buffer.data());
    return;
  }
  // Set only once both calls succeeded: an empty path_ tells the destructor there is nothing to
  // remove.
  path_ = buffer.data();
}

RunFolder::~RunFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string MakeFolders(const std::string& path, const User& owner) {
  struct stat info {};
  // An existing folder keeps its owner and mode. lstat() doesn't follow links, so a link to a
  // folder is reported as a problem.
  if (::lstat(path.c_str(), &info) == 0) {
    return S_ISDIR(info.st_mode) ? "" : "not a folder: " + path;
  }
  std::size_t slash = path.rfind('/');
  // Parents come first: for /a/b the call for /a runs before mkdir. For /a the slash is at 0 and
  // the recursion ends.
  if (slash != std::string::npos && slash > 0) {
    std::string problem = MakeFolders(path.substr(0, slash), owner);
    if (!problem.empty()) return problem;
  }
  if (::mkdir(path.c_str(), 0755) != 0) return Problem("mkdir", path);
  if (::chown(path.c_str(), owner.uid, owner.gid) != 0) return Problem("chown", path);
  // Set after creation so that the test's own umask plays no part.
  if (::chmod(path.c_str(), 0755) != 0) return Problem("chmod", path);
  return {};
}

std::string WriteFile(const std::string& path, const File& file, const User& owner) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return Problem("open", path);
  std::string_view rest = file.contents;
  while (!rest.empty()) {
    ssize_t put = ::write(fd, rest.data(), rest.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) {
      std::string problem = Problem("write", path);
      ::close(fd);
      return problem;
    }
    rest.remove_prefix(static_cast<std::size_t>(put));
  }
  // The mode comes last because a change of owner can clear the set-user-ID and set-group-ID bits.
  if (::fchown(fd, owner.uid, owner.gid) != 0 || ::fchmod(fd, file.mode) != 0) {
    std::string problem = Problem("chown/chmod", path);
    ::close(fd);
    return problem;
  }
  if (::close(fd) != 0) return Problem("close", path);
  return {};
}

std::optional<std::string> ReadFile(const std::string& path) {
  // O_NOFOLLOW makes a link as the last part of the path give nullopt, even if it points to a
  // regular file.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string contents;
  char buffer[8192];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    contents.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return contents;
}

std::set<std::string> ListTree(const std::string& root) {
  namespace fs = std::filesystem;
  std::set<std::string> entries;
  std::error_code error;
  fs::recursive_directory_iterator it(root, fs::directory_options::none, error);
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    std::string relative = fs::path(it->path()).lexically_relative(root).string();
    // is_directory() follows links, so the second test keeps a link to a folder from getting the
    // slash.
    bool folder = it->is_directory(error) && !it->is_symlink(error);
    entries.insert(folder ? relative + "/" : relative);
  }
  return entries;
}

}  // namespace e2e
