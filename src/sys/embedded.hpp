#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace sys {

// One asset file built into the program: its base name and its bytes.
struct EmbeddedFile {
  std::string_view name;
  const unsigned char* data;
  std::size_t size;

  std::span<const unsigned char> bytes() const { return {data, size}; }
  std::string_view text() const { return {reinterpret_cast<const char*>(data), size}; }
};

}  // namespace sys
