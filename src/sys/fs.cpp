#include "sys/fs.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "sys/clock.hpp"
#include "sys/output.hpp"
#include "sys/signals.hpp"
#include "sys/split.hpp"
#include "sys/text.hpp"

namespace sys {
namespace {

int OpenNameless(int dir, mode_t mode) {
  return ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

int RenameNoReplace(int dir, const char* from, const char* to) {
  return ::renameat2(dir, from, dir, to, RENAME_NOREPLACE);
}

CreationCalls calls = DefaultCreationCalls();

// How many 4 KiB reads of the folder's entries RemoveLeftovers makes at most (some 2,000
// short names).
constexpr int kLeftoverListReads = 16;

int WriteAllTo(int fd, std::string_view text) { return WriteFully(fd, text, calls.write); }

// Writes `contents` to `fd`, syncs and closes it. Returns 0 or the first errno.
int FillAndClose(int fd, std::string_view contents) {
  int error = WriteAllTo(fd, contents);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

// Twelve letters that no other run is likely to pick at the same moment.
std::string RandomSuffix() {
  std::uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    bits = (static_cast<std::uint64_t>(::getpid()) << 32) ^ static_cast<std::uint64_t>(now.tv_nsec) ^
           (static_cast<std::uint64_t>(now.tv_sec) << 20);
  }
  constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string suffix;
  for (int i = 0; i < 12; ++i, bits /= kLetters.size()) suffix += kLetters[bits % kLetters.size()];
  return suffix;
}

// Creates `name` in `dir` exclusively with mode 0666 (the umask applies; no link followed)
// and tracks it for the stop-signal handler before any signal can see it half made. With
// `temporary`, `name` is made a fresh temporary name first. Returns the descriptor, or -1
// with errno set and nothing made.
int CreateTracked(int dir, std::string& name, bool temporary) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  StopSignalsBlocked blocked;
  int fd = -1;
  for (int attempt = 0; attempt < 16; ++attempt) {
    if (temporary) name = std::string(kTempPrefix) + DecimalText(::getpid()) + "-" + RandomSuffix();
    fd = ::openat(dir, name.c_str(), kFlags, 0666);
    if (fd >= 0 || !temporary || errno != EEXIST) break;
  }
  if (fd < 0) return -1;
  if (!TrackTempFile(dir, name.c_str())) {
    // A file the handler could not remove must not be left named.
    int error = ENAMETOOLONG;
    ::close(fd);
    ::unlinkat(dir, name.c_str(), 0);
    errno = error;
    return -1;
  }
  return fd;
}

// Removes a tracked file and forgets it.
void RemoveTracked(int dir, const std::string& name) {
  ::unlinkat(dir, name.c_str(), 0);
  UntrackTempFile(dir, name.c_str());
}

// Writes `contents` to a new tracked temporary file in `dir` and leaves it complete on disk.
// Returns 0 and the temporary's name, or the errno with nothing left behind. Its mode comes
// from creation, so file systems without modes (where fchmod fails) serve as well.
int WriteTemporary(int dir, std::string_view contents, std::string& tempName) {
  int fd = CreateTracked(dir, tempName, true);
  if (fd < 0) return errno;
  int error = FillAndClose(fd, contents);
  if (error != 0) RemoveTracked(dir, tempName);
  return error;
}

// Writes `contents` to a file without a name in `dir` and links it into place as `name`.
// Returns 0, EEXIST, ENOTSUP when it could not be linked, or the errno of the step that
// failed; nothing is ever left behind, as the file has no name until it is whole.
int CreateNameless(int dir, const std::string& name, std::string_view contents) {
  int fd = calls.openNameless(dir, 0666);
  if (fd < 0) return errno;
  int error = WriteAllTo(fd, contents);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (error == 0) {
    // Through /proc, which needs no privilege; AT_EMPTY_PATH where /proc is missing.
    std::string self = "/proc/self/fd/" + DecimalText(fd);
    if (calls.linkat(AT_FDCWD, self.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        (errno == ENOENT && calls.linkat(fd, "", dir, name.c_str(), AT_EMPTY_PATH) == 0)) {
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

// A named temporary renamed without replacing, or else linked, into place. The rename comes
// first: it leaves no moment at which both names exist.
int CreateFromTemporary(int dir, const std::string& name, std::string_view contents) {
  std::string temp;
  if (int error = WriteTemporary(dir, contents, temp); error != 0) return error;
  if (calls.renameNoReplace(dir, temp.c_str(), name.c_str()) == 0) {
    UntrackTempFile(dir, temp.c_str());
    return 0;
  }
  int error = errno;
  if (error != EEXIST) {
    error = calls.linkat(dir, temp.c_str(), dir, name.c_str(), 0) == 0 ? 0 : errno;
  }
  RemoveTracked(dir, temp);
  return error;
}

// Written in place under a marker that holds our process id, a line feed, the whole text and
// a final NUL, so that a later run can tell the file cut short by SIGKILL (RemoveLeftovers).
// Both are tracked meanwhile, so that a stop signal removes what was made.
int CreateInPlace(int dir, const std::string& name, std::string_view contents) {
  std::string marker = std::string(kPartialPrefix) + name;
  int markerFd = CreateTracked(dir, marker, false);
  if (markerFd < 0) return errno;
  std::string record = DecimalText(::getpid()) + "\n";
  record += contents;
  record += '\0';
  int error = FillAndClose(markerFd, record);
  if (error == 0) {
    std::string file = name;
    int fd = CreateTracked(dir, file, false);
    if (fd < 0) {
      error = errno;
    } else if (error = FillAndClose(fd, contents); error != 0) {
      RemoveTracked(dir, file);
    } else {
      UntrackTempFile(dir, file.c_str());
    }
  }
  RemoveTracked(dir, marker);
  return error;
}

// Errors that say a way of creating is not supported here, so the next one is tried; any
// other error would fail the next way as well.
bool Unsupported(int error) {
  return error == EOPNOTSUPP || error == ENOTSUP || error == EISDIR || error == EINVAL ||
         error == ENOSYS || error == EPERM || error == EMLINK || error == EXDEV;
}

// The part of `text` before the first `separator` (all of it when there is none).
std::string_view TextUpTo(std::string_view text, char separator) {
  return text.substr(0, text.find(separator));
}

// Seconds since the last change of `name` in `dir`, or nullopt when it is no regular file of
// ours (links are not followed).
std::optional<std::int64_t> AgeOfRegularFile(int dir, const char* name, std::int64_t now) {
  struct stat st;
  if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
    return std::nullopt;
  }
  return now - static_cast<std::int64_t>(st.st_mtime);
}

// True when the process whose decimal id `digits` are no longer runs.
bool MakerIsGone(std::string_view digits) {
  if (digits.empty() || digits.size() > 9 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  pid_t maker = static_cast<pid_t>(ParseInt64(digits));
  return maker > 0 && ::kill(maker, 0) != 0 && errno == ESRCH;
}

// A marker's file is removed when its bytes are a proper beginning of the text the marker
// records; a marker without its final NUL was itself cut short, before the file was made. A
// marker whose file is not there yet is kept while its maker may still make it.
void SettleMarker(int dir, const std::string& marker, std::string_view name, std::int64_t now) {
  std::optional<std::int64_t> markerAge = AgeOfRegularFile(dir, marker.c_str(), now);
  if (!markerAge) return;  // we only ever make regular files
  FileContents record = ReadWholeFileAt(dir, marker, {kMaxFileBytes + 64, 0});
  std::string file(name);
  std::string_view data = record.data;
  if (record.error == 0 && data.ends_with('\0') && data.find('\n') != std::string_view::npos) {
    std::string_view maker = TextUpTo(data, '\n');
    std::string_view text = data.substr(maker.size() + 1, data.size() - maker.size() - 2);
    if (AgeOfRegularFile(dir, file.c_str(), now)) {
      FileContents made = ReadWholeFileAt(dir, file, {text.size() + 1, 0});
      if (made.error == 0 && made.data.size() < text.size() && text.starts_with(made.data)) {
        ::unlinkat(dir, file.c_str(), 0);
      }
    } else if (*markerAge < kStaleSeconds && !MakerIsGone(maker)) {
      return;
    }
  }
  ::unlinkat(dir, marker.c_str(), 0);
}

// The descriptor of `path` (relative to the folder `dir`) opened for reading without waiting
// for a FIFO's writer, or -1.
int OpenForReading(int dir, const std::string& path, FileContents& result) {
  int fd;
  do {
    fd = ::openat(dir, path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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

FileContents ReadOpened(int dir, const std::string& path, std::size_t maxBytes, int waitMs,
                        bool oneRead) {
  FileContents result;
  int fd = OpenForReading(dir, path, result);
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

int QueryStatusAt(int dir, const std::string& name) {
  struct stat st;
  return ::fstatat(dir, name.c_str(), &st, 0) == 0 ? 0 : errno;
}

Folder OpenFolder(int dir, const std::string& name) {
  Folder folder;
  folder.fd = Descriptor(::openat(dir, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder.fd.valid()) folder.error = errno;
  return folder;
}

Folder MakeFolder(int dir, const std::string& name, unsigned mode) {
  // A folder that another run made meanwhile serves as well as our own.
  if (::mkdirat(dir, name.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
    return {Descriptor(), errno};
  }
  Folder folder;
  folder.fd =
      Descriptor(::openat(dir, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.fd.valid()) folder.error = errno;
  return folder;
}

FileContents ReadWholeFile(const std::string& path, ReadLimits limits) {
  return ReadOpened(AT_FDCWD, path, limits.maxBytes, limits.waitMs, false);
}

FileContents ReadFileStart(const std::string& path, std::size_t maxBytes, int waitMs) {
  return ReadOpened(AT_FDCWD, path, maxBytes, waitMs, true);
}

void ForgetTimedOutFiles() { timedOut.clear(); }

FileContents ReadWholeFileAt(int dir, const std::string& name, ReadLimits limits) {
  return ReadOpened(dir, name, limits.maxBytes, limits.waitMs, false);
}

int CreateFileWhole(int dir, const std::string& name, std::string_view contents) {
  int error = CreateNameless(dir, name, contents);
  if (!Unsupported(error)) return error;
  error = CreateFromTemporary(dir, name, contents);
  if (!Unsupported(error)) return error;
  return CreateInPlace(dir, name, contents);
}

int ReplaceFileWhole(int dir, const std::string& name, std::string_view contents) {
  std::string temp;
  if (int error = WriteTemporary(dir, contents, temp); error != 0) return error;
  if (::renameat(dir, temp.c_str(), dir, name.c_str()) != 0) {
    int error = errno;
    RemoveTracked(dir, temp);
    return error;
  }
  UntrackTempFile(dir, temp.c_str());
  return 0;
}

void RemoveLeftovers(int dir) {
  // Read with getdents64 straight away: every run lists the folder, and a directory stream
  // would add a status query, two fcntl calls and a 32 KiB buffer to that. A folder of more
  // entries than kLeftoverListReads reads hold is listed only that far, so that its size
  // can't slow every run; the leftovers of a run are two at most.
  int listFd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return;
  std::vector<std::string> found;
  alignas(dirent64) char buffer[4096];
  for (int read = 0; read < kLeftoverListReads; ++read) {
    ssize_t size = ::getdents64(listFd, buffer, sizeof buffer);
    if (size <= 0) break;
    for (ssize_t at = 0; at < size;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      std::string_view name = entry->d_name;
      if (name.starts_with(kTempPrefix) || name.starts_with(kPartialPrefix)) {
        found.emplace_back(name);
      }
      at += entry->d_reclen;
    }
  }
  ::close(listFd);
  if (found.empty()) return;
  const std::int64_t now = static_cast<std::int64_t>(::time(nullptr));
  for (const std::string& name : found) {
    if (name.starts_with(kPartialPrefix)) {
      SettleMarker(dir, name, std::string_view(name).substr(kPartialPrefix.size()), now);
    } else if (std::optional<std::int64_t> age = AgeOfRegularFile(dir, name.c_str(), now);
               age && (*age >= kStaleSeconds ||
                       MakerIsGone(TextUpTo(std::string_view(name).substr(kTempPrefix.size()), '-')))) {
      ::unlinkat(dir, name.c_str(), 0);
    }
  }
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
