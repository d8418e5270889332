#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>

// File-system helpers: a status query that tells "missing" from other failures, bounded
// whole-file reads, single-level directory creation and configuration files that are created
// whole or not at all.
namespace sys {

// Result of a status query: 0 when the path exists (links followed), else the errno.
int QueryStatus(const std::string& path);

// True when a status result says the path does not exist; every other failure counts as present.
inline bool IsMissing(int statusResult) { return statusResult == ENOENT; }

// Creates one directory level with the given permission bits (the umask applies).
// Returns 0 or the errno.
int MakeDirectory(const std::string& path, unsigned mode = 0777);

// Outcome of reading a file: the bytes read before any failure, and where it failed.
struct FileContents {
  std::string data;
  int error = 0;             // 0 on success
  bool failedAtOpen = false;  // true when open failed, false when a read failed
};

// The most a whole-file read takes, and how long it waits in all for data to come.
inline constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;
inline constexpr int kFileWaitMs = 3000;

struct ReadLimits {
  std::size_t maxBytes = kMaxFileBytes;
  int waitMs = kFileWaitMs;
};

// Reads the file at `path`, whatever opens for reading: a regular file, a pipe, a FIFO or a
// character device. Stops at the end, at `limits.maxBytes`, or when `limits.waitMs` have
// gone by in all waiting for data; what was read by then is the content, not a failure. A
// FIFO without a writer reads as empty at once (it is opened without waiting for one); a
// directory fails at the read with EISDIR. A file (the same device and inode) whose wait ran
// out once is not waited for again in the run: later reads take only what is there at once.
// Never throws; on failure `data` holds what was read.
FileContents ReadWholeFile(const std::string& path, ReadLimits limits = {});

// One read of at most `maxBytes` from the start of the file at `path`, opened and waited on
// as ReadWholeFile does; for files whose first bytes are all that is looked at.
FileContents ReadFileStart(const std::string& path, std::size_t maxBytes, int waitMs = kFileWaitMs);

// Forgets which files' waits ran out, so that they are waited for again (tests, through
// utils::ResetRunState).
void ForgetTimedOutFiles();

// Creates `path` holding exactly `contents` with permission bits 0666 (the umask applies),
// only if nothing exists there, and never leaves a part of it or a temporary behind. The
// file is written without a name and linked into place when whole; where the file system has
// no nameless files, a named temporary (removed by the stop-signal handler) is linked or
// renamed without replacing; where neither works, the file is written in place and removed
// again on any failure or stop signal. An existing file is never touched (EEXIST). Returns 0
// or the errno.
int CreateFileWhole(const std::string& path, std::string_view contents);

// Replaces the contents of `path` by `contents` in one step (temporary file renamed over it,
// removed on failure or a stop signal), so readers see the old or the new text, never a part.
// Returns 0 or the errno.
int ReplaceFileWhole(const std::string& path, std::string_view contents);

// The system calls file creation goes through, replaceable so that tests can act out file
// systems without nameless files, hard links or non-replacing renames. Each returns what the
// system call returns and sets errno the same way.
struct CreationCalls {
  int (*openNameless)(const char* dir, mode_t mode);  // open(dir, O_TMPFILE | O_WRONLY ...)
  int (*linkat)(int fromDir, const char* from, int toDir, const char* to, int flags);
  int (*renameNoReplace)(const char* from, const char* to);  // renameat2 RENAME_NOREPLACE
  ssize_t (*write)(int fd, const void* data, std::size_t size);
};

// The calls in use; tests assign to members and put back DefaultCreationCalls() after.
CreationCalls& ActiveCreationCalls();
CreationCalls DefaultCreationCalls();

// Lexical directory part: everything before the last "/", with repeated "/" collapsed and
// "." and ".." resolved as text ("." for a path without "/").
std::string DirName(std::string_view path);

// Last element after trailing "/" are removed: "/" for a path of only "/", "." for "".
std::string BaseName(std::string_view path);

// Lexically cleaned path: repeated "/" collapsed, "." and ".." elements resolved.
std::string CleanPath(std::string_view path);

}  // namespace sys
