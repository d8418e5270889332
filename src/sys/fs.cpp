#include "sys/fs.hpp"

#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "sys/clock.hpp"
#include "sys/output.hpp"
#include "sys/signals.hpp"
#include "sys/split.hpp"
#include "sys/text.hpp"

namespace sys {
namespace {

int OpenNameless(const char* dir, mode_t mode) {
  return ::open(dir, O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

int RenameNoReplace(const char* from, const char* to) {
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

CreationCalls calls = DefaultCreationCalls();

int WriteAllTo(int fd, std::string_view text) { return WriteFully(fd, text, calls.write); }

// Writes `contents` to `fd`, syncs and closes it. Returns 0 or the first errno.
int FillAndClose(int fd, std::string_view contents) {
  int error = WriteAllTo(fd, contents);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

// The process umask, read without leaving it changed.
mode_t CurrentUmask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Creates `name` exclusively (a mkostemp template when `temporary`) and tracks it for the
// stop-signal handler before any signal can see it half made. Returns the descriptor, or -1
// with errno set and nothing made.
int CreateTracked(std::string& name, bool temporary) {
  StopSignalsBlocked blocked;
  int fd;
  if (temporary) {
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd >= 0) name.assign(buffer.data());
  } else {
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  }
  if (fd < 0) return -1;
  if (!TrackTempFile(name.c_str())) {
    // A file the handler could not remove must not be left named.
    int error = ENAMETOOLONG;
    ::close(fd);
    ::unlink(name.c_str());
    errno = error;
    return -1;
  }
  return fd;
}

// Removes a tracked file and forgets it.
void RemoveTracked(const std::string& name) {
  ::unlink(name.c_str());
  UntrackTempFile(name.c_str());
}

// Writes `contents` to a new tracked temporary file beside `path` and leaves it complete on
// disk. Returns 0 and the temporary's name, or the errno with nothing left behind.
int WriteTemporary(const std::string& path, std::string_view contents, std::string& tempName) {
  tempName = DirName(path) + "/." + BaseName(path) + ".XXXXXX";
  int fd = CreateTracked(tempName, true);
  if (fd < 0) return errno;
  int error = 0;
  if (::fchmod(fd, 0666 & ~CurrentUmask()) != 0) error = errno;
  if (error == 0) {
    error = FillAndClose(fd, contents);
  } else {
    ::close(fd);
  }
  if (error != 0) RemoveTracked(tempName);
  return error;
}

// Writes `contents` to a file without a name in `path`'s folder and links it into place.
// Returns 0, EEXIST, ENOTSUP when it could not be linked, or the errno of the step that
// failed; nothing is ever left behind, as the file has no name until it is whole.
int CreateNameless(const std::string& path, std::string_view contents) {
  int fd = calls.openNameless(DirName(path).c_str(), 0666);
  if (fd < 0) return errno;
  int error = WriteAllTo(fd, contents);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (error == 0) {
    // Through /proc, which needs no privilege; AT_EMPTY_PATH where /proc is missing.
    std::string self = "/proc/self/fd/" + DecimalText(fd);
    if (calls.linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        (errno == ENOENT && calls.linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0)) {
      error = 0;
    } else {
      // Whatever stops the link (no /proc and no privilege for AT_EMPTY_PATH, no hard links
      // here), the next way may still work; only an existing file ends the creation.
      error = errno == EEXIST ? EEXIST : ENOTSUP;
    }
  }
  ::close(fd);
  return error;
}

// A named temporary linked, or else renamed without replacing, into place.
int CreateFromTemporary(const std::string& path, std::string_view contents) {
  std::string temp;
  if (int error = WriteTemporary(path, contents, temp); error != 0) return error;
  int error = calls.linkat(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), 0) == 0 ? 0 : errno;
  if (error == 0 || error == EEXIST) {
    RemoveTracked(temp);
    return error;
  }
  if (calls.renameNoReplace(temp.c_str(), path.c_str()) == 0) {
    UntrackTempFile(temp.c_str());
    return 0;
  }
  error = errno;
  RemoveTracked(temp);
  return error;
}

// Written in place, tracked meanwhile so that a stop signal removes the part written.
int CreateInPlace(const std::string& path, std::string_view contents) {
  std::string name = path;
  int fd = CreateTracked(name, false);
  if (fd < 0) return errno;
  int error = FillAndClose(fd, contents);
  if (error != 0) {
    RemoveTracked(name);
  } else {
    UntrackTempFile(name.c_str());
  }
  return error;
}

// Errors that say a way of creating is not supported here, so the next one is tried; any
// other error would fail the next way as well.
bool Unsupported(int error) {
  return error == EOPNOTSUPP || error == ENOTSUP || error == EISDIR || error == EINVAL ||
         error == ENOSYS || error == EPERM || error == EMLINK || error == EXDEV;
}

// The descriptor of `path` opened for reading without waiting for a FIFO's writer, or -1.
int OpenForReading(const std::string& path, FileContents& result) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    result.error = errno;
    result.failedAtOpen = true;
  }
  return fd;
}

// The files (device and inode) whose wait for data ran out in this run: a FIFO with a silent
// writer costs its wait once, however many lines of the layout read it.
std::vector<std::pair<dev_t, ino_t>> timedOut;

bool WaitRanOutBefore(const struct stat& st) {
  return std::find(timedOut.begin(), timedOut.end(), std::pair(st.st_dev, st.st_ino)) != timedOut.end();
}

// Reads `fd` into `result.data` until its end, `maxBytes`, or the deadline; with `oneRead`,
// only until the first read that returns data or the end. The buffer grows with what comes,
// never beyond `maxBytes` (a size in the file's status is only where it starts). A file whose
// wait ran out before is read without waiting: what is there now is its content.
void ReadBounded(int fd, std::size_t maxBytes, int waitMs, bool oneRead, FileContents& result) {
  struct stat st;
  bool known = ::fstat(fd, &st) == 0;
  std::size_t chunk = 4096;
  if (known && S_ISREG(st.st_mode) && st.st_size > 0) {
    chunk = static_cast<std::size_t>(st.st_size) + 1;  // one read, and one to see the end
  }
  bool waitedOutBefore = known && WaitRanOutBefore(st);
  const std::int64_t deadline = NowMs() + (waitedOutBefore ? 0 : waitMs);
  while (result.data.size() < maxBytes) {
    std::size_t old = result.data.size();
    std::size_t want = std::min(chunk, maxBytes - old);
    result.data.resize(old + want);
    ssize_t n = ::read(fd, result.data.data() + old, want);
    result.data.resize(old + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    if (n > 0) {
      if (oneRead) return;
      if (chunk < (std::size_t{1} << 18)) chunk *= 2;
      continue;
    }
    if (n == 0) return;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      result.error = errno;
      return;
    }
    // Nothing there yet (a pipe or device with a writer): wait for it, within the deadline.
    std::int64_t left = deadline - NowMs();
    pollfd ready{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) == 0) {
      if (known && !waitedOutBefore) timedOut.emplace_back(st.st_dev, st.st_ino);
      return;
    }
  }
}

FileContents ReadOpened(const std::string& path, std::size_t maxBytes, int waitMs, bool oneRead) {
  FileContents result;
  int fd = OpenForReading(path, result);
  if (fd < 0) return result;
  ReadBounded(fd, maxBytes, waitMs, oneRead, result);
  ::close(fd);
  return result;
}

}  // namespace

CreationCalls DefaultCreationCalls() {
  return {OpenNameless, ::linkat, RenameNoReplace, ::write};
}

CreationCalls& ActiveCreationCalls() { return calls; }

int QueryStatus(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? 0 : errno;
}

int MakeDirectory(const std::string& path, unsigned mode) {
  return ::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0 ? 0 : errno;
}

FileContents ReadWholeFile(const std::string& path, ReadLimits limits) {
  return ReadOpened(path, limits.maxBytes, limits.waitMs, false);
}

FileContents ReadFileStart(const std::string& path, std::size_t maxBytes, int waitMs) {
  return ReadOpened(path, maxBytes, waitMs, true);
}

void ForgetTimedOutFiles() { timedOut.clear(); }

int CreateFileWhole(const std::string& path, std::string_view contents) {
  int error = CreateNameless(path, contents);
  if (!Unsupported(error)) return error;
  error = CreateFromTemporary(path, contents);
  if (!Unsupported(error)) return error;
  return CreateInPlace(path, contents);
}

int ReplaceFileWhole(const std::string& path, std::string_view contents) {
  std::string temp;
  if (int error = WriteTemporary(path, contents, temp); error != 0) return error;
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int error = errno;
    RemoveTracked(temp);
    return error;
  }
  UntrackTempFile(temp.c_str());
  return 0;
}

std::string CleanPath(std::string_view path) {
  bool absolute = !path.empty() && path.front() == '/';
  std::vector<std::string_view> parts;
  for (std::string_view part : Split(path, '/')) {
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
