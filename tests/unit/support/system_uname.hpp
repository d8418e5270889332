#pragma once

#include <cstdio>
#include <string>

namespace testsupport {

// What the system's own uname program (/bin/uname, never a fake on PATH) prints for
// `option`, exactly, in the calling process's namespaces; empty when it can't be run.
inline std::string SystemUname(const std::string& option) {
  std::string command = "/bin/uname " + option;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string output;
  char buffer[256];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  ::pclose(pipe);
  return output;
}

}  // namespace testsupport
