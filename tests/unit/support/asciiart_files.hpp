#pragma once

#include <gtest/gtest.h>

#include <string_view>
#include <utility>
#include <vector>

#include "asciiarts/asciiart.hpp"
#include "sys/split.hpp"
#include "sys/text.hpp"

namespace testsupport {

// The identifiers whose logo files are byte-identical: copy first, original second.
inline constexpr std::pair<std::string_view, std::string_view> kIdenticalLogos[] = {
    {"archcraft", "arch"},
    {"guix", "gnu"},
    {"manjaro", "manjaro-arm"},
    {"opensuse", "opensuse-leap"},
    {"opensuse-tumbleweed", "opensuse-leap"},
};

// The stored bytes of the catalogue file `name`; empty, with a test failure, when it is missing.
inline std::string_view LogoContents(std::string_view name) {
  for (const asciiarts::AsciiFile& f : asciiarts::asciifiles()) {
    if (f.name == name) return f.contents;
  }
  ADD_FAILURE() << name << " is not in the catalogue";
  return {};
}

// Code points of every row of `text`, cut at each "\n".
inline std::vector<std::size_t> RowWidths(std::string_view text) {
  std::vector<std::size_t> widths;
  for (std::string_view row : sys::Split(text, '\n')) {
    widths.push_back(sys::CodePointCount(row));
  }
  return widths;
}

}  // namespace testsupport
