#include "sys/fs.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "sys/text.hpp"

namespace sys {
namespace {

int WriteAllTo(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// The process umask, read without leaving it changed.
mode_t CurrentUmask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Writes `contents` to a new temporary file beside `path` and leaves it complete on disk.
// Returns 0 and the temporary's name, or the errno with nothing left behind.
int WriteTemporary(const std::string& path, std::string_view contents, std::string& tempName) {
  std::string dir = DirName(path);
  tempName = dir + "/." + BaseName(path) + ".XXXXXX";
  std::vector<char> name(tempName.begin(), tempName.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  tempName.assign(name.data());
  int error = 0;
  if (::fchmod(fd, 0666 & ~CurrentUmask()) != 0) error = errno;
  if (error == 0) error = WriteAllTo(fd, contents);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) ::unlink(tempName.c_str());
  return error;
}

}  // namespace

int QueryStatus(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? 0 : errno;
}

int MakeDirectory(const std::string& path, unsigned mode) {
  return ::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0 ? 0 : errno;
}

FileContents ReadWholeFile(const std::string& path) {
  FileContents result;
  int fd;
  // Without O_NONBLOCK a FIFO in the file's place would hold the open until a writer came.
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    result.error = errno;
    result.failedAtOpen = true;
    return result;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    result.error = errno;
    ::close(fd);
    return result;
  }
  // A FIFO, socket or device may never end (/dev/zero) or never answer; a directory fails
  // its read with EISDIR below.
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    result.error = EINVAL;
    ::close(fd);
    return result;
  }
  std::size_t chunk = 4096;
  if (S_ISREG(st.st_mode) && st.st_size > 0) {
    chunk = static_cast<std::size_t>(st.st_size) + 1;  // one read, and one to see the end
  }
  for (;;) {
    std::size_t old = result.data.size();
    result.data.resize(old + chunk);
    ssize_t n = ::read(fd, result.data.data() + old, chunk);
    if (n < 0) {
      result.data.resize(old);
      if (errno == EINTR) continue;
      result.error = errno;
      break;
    }
    result.data.resize(old + static_cast<std::size_t>(n));
    if (n == 0) break;
    if (chunk < (1u << 20)) chunk *= 2;
  }
  ::close(fd);
  return result;
}

int CreateFileWhole(const std::string& path, std::string_view contents) {
  std::string temp;
  if (int error = WriteTemporary(path, contents, temp); error != 0) return error;
  int error = ::link(temp.c_str(), path.c_str()) == 0 ? 0 : errno;
  ::unlink(temp.c_str());
  if (error == EEXIST || error == 0) return error;
  // Some file systems have no hard links: create exclusively instead and remove the file
  // again if it could not be written whole.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  error = WriteAllTo(fd, contents);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) ::unlink(path.c_str());
  return error;
}

int ReplaceFileWhole(const std::string& path, std::string_view contents) {
  std::string temp;
  if (int error = WriteTemporary(path, contents, temp); error != 0) return error;
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int error = errno;
    ::unlink(temp.c_str());
    return error;
  }
  return 0;
}

std::string CleanPath(std::string_view path) {
  bool absolute = !path.empty() && path.front() == '/';
  std::vector<std::string_view> parts;
  for (std::string_view part : SplitAll(path, '/')) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!absolute) {
        parts.push_back(part);
      }
      continue;
    }
    parts.push_back(part);
  }
  if (parts.empty()) return absolute ? std::string("/") : std::string(".");
  std::string out;
  for (std::string_view part : parts) {
    if (absolute || !out.empty()) out += '/';
    out += part;
  }
  return out;
}

std::string DirName(std::string_view path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return CleanPath(path.substr(0, slash + 1));
}

std::string BaseName(std::string_view path) {
  if (path.empty()) return ".";
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path == "/") return "/";
  std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace sys
