#pragma once

#include <sys/types.h>

#include <optional>
#include <set>
#include <string>

#include "harness.hpp"

// The temporary folder of one run and the file helpers the harness builds it with.
namespace e2e {

// A fresh folder under TMPDIR (or /tmp), open to every user so that a run as an unprivileged
// user can reach its HOME and tools; removed with all it holds when the last result lets go.
class RunFolder {
 public:
  RunFolder();
  ~RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  // The folder's absolute path; empty when it could not be made.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Makes `path` and its missing parents as folders (mode 0755) owned by `owner`. Returns an
// empty text or what went wrong.
std::string MakeFolders(const std::string& path, const User& owner);

// Writes `file` to `path` (replacing it) with its mode, owned by `owner`. Returns an empty
// text or what went wrong.
std::string WriteFile(const std::string& path, const File& file, const User& owner);

// The contents of the regular file at `path`; nullopt when it is missing or not readable.
std::optional<std::string> ReadFile(const std::string& path);

// Every entry below `root`, relative to it, folders with a trailing "/" (links not followed).
std::set<std::string> ListTree(const std::string& root);

}  // namespace e2e
