#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>

#include "support/isolated_child.hpp"
#include "support/temp_dir.hpp"

namespace testsupport {

// Runs `body` as RunIsolated does, in a new mount namespace (plus `moreFlags`, e.g.
// CLONE_NEWNET), with every fixture of `files` (absolute path to contents) bound over its
// path, for the child only. The child ends with status 3 when a fixture can't be put in place.
inline IsolatedRun RunWithSystemFiles(const std::map<std::string, std::string>& files,
                                      const std::function<void()>& body, int moreFlags = 0) {
  TempDir fixtures;
  std::map<std::string, std::string> sources;  // system path -> fixture file
  for (const auto& [path, contents] : files) {
    std::string name = path;
    for (char& c : name) c = c == '/' ? '_' : c;
    fixtures.Write(name, contents);
    sources[path] = fixtures.path() + "/" + name;
  }
  return RunIsolated(CLONE_NEWNS | moreFlags, [&] {
    for (const auto& [path, source] : sources) {
      if (mount(source.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0) _exit(3);
    }
    body();
  });
}

}  // namespace testsupport
