#pragma once

#include <string_view>
#include <vector>

#include "sys/split.hpp"

namespace testsupport {

// The pieces sys::Split hands out, kept, for tests that index or count them.
inline std::vector<std::string_view> Pieces(std::string_view text, char separator) {
  sys::Split split(text, separator);
  return {split.begin(), split.end()};
}

}  // namespace testsupport
