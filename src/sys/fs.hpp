#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>

#include "sys/descriptor.hpp"

// File-system helpers: a status query that tells "missing" from other failures, bounded
// whole-file reads, and the configuration folder's steps, each relative to a folder opened
// once: single-level folder creation and files that are created whole or not at all.
namespace sys {


// True when a status result says the path does not exist; every other failure counts as present.
inline bool IsMissing(int statusResult) { return statusResult == ENOENT; }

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

// --- The configuration folder: every step relative to one folder descriptor ----------------

// A folder opened as the base of the calls below, or the errno of opening it.
struct Folder {
  Descriptor fd;
  int error = 0;  // 0 when fd is open
};

// Opens the folder `name` relative to the folder `dir` (AT_FDCWD: the working folder),
// following links; ENOTDIR when something else is there. Never throws.
Folder OpenFolder(int dir, const std::string& name);

// Makes the one folder `name` in `dir` (permission bits `mode`, the umask applies) and opens
// it, or the folder another run has just made there; a link in its place is not followed
// (ELOOP), a file is no folder (ENOTDIR). The error is the first failing step's errno.
Folder MakeFolder(int dir, const std::string& name, unsigned mode = 0777);

// Result of a status query of `name` relative to the folder `dir` (AT_FDCWD: the working
// folder): 0 when it exists (links followed), else the errno.
int QueryStatusAt(int dir, const std::string& name);

// ReadWholeFile for `name` relative to the folder `dir` (links followed).
FileContents ReadWholeFileAt(int dir, const std::string& name, ReadLimits limits = {});

// Creates `name` in the folder `dir` holding exactly `contents` with permission bits 0666
// (the umask applies), only if nothing exists there, and never leaves a part of it or a
// temporary behind. The file is written without a name and linked into place when whole;
// where the file system has no nameless files, a named temporary (kTempPrefix, removed by the
// stop-signal handler, else by a later RemoveLeftovers) is renamed without replacing or else
// linked into place; where neither works, the file is written in place under a marker
// (kPartialPrefix + name) that lets a later RemoveLeftovers tell a file cut short by SIGKILL.
// An existing file is never touched (EEXIST). Returns 0 or the errno.
int CreateFileWhole(int dir, const std::string& name, std::string_view contents);

// Replaces the contents of `name` in `dir` by `contents` in one step (a temporary renamed
// over it, removed on failure or a stop signal), so readers see the old or the new text,
// never a part. Returns 0 or the errno.
int ReplaceFileWhole(int dir, const std::string& name, std::string_view contents);

// The names our temporaries and in-place markers carry in the folder.
inline constexpr std::string_view kTempPrefix = ".glimmerpaw-tmp-";
inline constexpr std::string_view kPartialPrefix = ".glimmerpaw-partial-";

// A temporary is named kTempPrefix, its maker's process id, "-" and twelve random letters.
// It is a dead run's when that process is gone, or when it is older than kStaleSeconds (a
// live creation takes milliseconds; the age also settles an id that has been reused since).
inline constexpr int kStaleSeconds = 60;

// Removes from `dir` what a run killed by SIGKILL can leave: dead runs' temporaries, and files
// made in place that their marker shows were cut short (their bytes
// a proper beginning of what the marker says was being written), with the markers. Anything
// else is left alone. Never throws; failures are ignored.
void RemoveLeftovers(int dir);

// The system calls file creation goes through, replaceable so that tests can act out file
// systems without nameless files, hard links or non-replacing renames. Each returns what the
// system call returns and sets errno the same way.
struct CreationCalls {
  int (*openNameless)(int dir, mode_t mode);  // openat(dir, ".", O_TMPFILE | O_WRONLY ...)
  int (*linkat)(int fromDir, const char* from, int toDir, const char* to, int flags);
  int (*renameNoReplace)(int dir, const char* from, const char* to);  // renameat2 NOREPLACE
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
