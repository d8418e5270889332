#pragma once

#include <dirent.h>

#include <set>
#include <string>

namespace testsupport {

// Names of the entries in `dir` other than "." and ".."; empty when it can't be read.
inline std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.insert(n);
    }
    closedir(d);
  }
  return names;
}

}  // namespace testsupport
