#pragma once

#include <cerrno>
#include <string>
#include <string_view>

// File-system helpers: a status query that tells "missing" from other failures, whole-file
// reads, single-level directory creation and configuration files that are created whole or
// not at all.
namespace sys {

// Result of a status query: 0 when the path exists (links followed), else the errno.
int QueryStatus(const std::string& path);

// True when a status result says the path does not exist; every other failure counts as present.
inline bool IsMissing(int statusResult) { return statusResult == ENOENT; }

// Creates one directory level with the given permission bits (the umask applies).
// Returns 0 or the errno.
int MakeDirectory(const std::string& path, unsigned mode = 0777);

// Outcome of reading a whole file: the bytes read before any failure, and where it failed.
struct FileContents {
  std::string data;
  int error = 0;             // 0 on success
  bool failedAtOpen = false;  // true when open failed, false when a read failed
};

// Reads the whole regular file at `path`. Never throws or waits: anything but a regular file
// or a directory (a FIFO, socket or device) fails with EINVAL unread, a directory with EISDIR;
// on failure `data` holds what was read.
FileContents ReadWholeFile(const std::string& path);

// Creates `path` holding exactly `contents` with permission bits 0666 (the umask applies),
// only if nothing exists there: the text is written to a temporary file in the same folder
// and linked into place, so the file appears complete or not at all and an existing file is
// never touched. Returns 0 or the errno; on failure no temporary is left behind.
int CreateFileWhole(const std::string& path, std::string_view contents);

// Replaces the contents of `path` by `contents` in one step (temporary file renamed over it),
// so readers see the old or the new text, never a part. Returns 0 or the errno.
int ReplaceFileWhole(const std::string& path, std::string_view contents);

// Lexical directory part: everything before the last "/", with repeated "/" collapsed and
// "." and ".." resolved as text ("." for a path without "/").
std::string DirName(std::string_view path);

// Last element after trailing "/" are removed: "/" for a path of only "/", "." for "".
std::string BaseName(std::string_view path);

// Lexically cleaned path: repeated "/" collapsed, "." and ".." elements resolved.
std::string CleanPath(std::string_view path);

}  // namespace sys
