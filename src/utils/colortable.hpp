#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace utils {

// The colour table: colour names (compared byte for byte) to their 24-bit foreground escape
// sequences, as a colour-file text defines them. One colour per non-empty line, named by its
// first blank-separated field and coloured by the next three (missing or unparsable ones are
// 0); a later line for a name wins. The table keeps the text and, per name, where its last
// line starts, so it costs about its text and a few bytes per name whatever the text holds.
class ColorTable {
 public:
  ColorTable() = default;
  explicit ColorTable(std::string text);

  // The escape sequence of `name`; nothing when no line defines it.
  std::optional<std::string> Find(std::string_view name) const;

  std::size_t size() const { return names_; }
  bool empty() const { return names_ == 0; }

  // Every colour as (name, escape sequence), in the order of the lines that define them.
  std::vector<std::pair<std::string, std::string>> Entries() const;

  // The same names with the same escape sequences.
  bool operator==(const ColorTable& other) const;

 private:
  std::string_view LineAt(std::uint32_t start) const;
  std::size_t SlotOf(std::string_view name) const;

  std::string text_;
  std::vector<std::uint32_t> slots_;  // open addressing: a line's start + 1, or 0 when free
  std::size_t names_ = 0;
};

}  // namespace utils
