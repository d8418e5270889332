#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace utils {

// "ESC[38:2::R:G:Bm" with the three values in decimal, unclamped; never fails.
std::string rgb(std::int64_t red, std::int64_t green, std::int64_t blue);

// The colour table: colour names (compared byte for byte) to their 24-bit foreground escape
// sequences, as a colour-file text defines them. One colour per non-empty line, named by its
// first blank-separated field and coloured by the next three (missing or unparsable ones are
// 0); a later line for a name wins. The table keeps the text and, per name, where its last
// line starts, sorted by name: building it takes O(n log n) name comparisons and a lookup
// O(log n), whatever names the text holds, and it costs about its text and 8 bytes a line.
class ColorTable {
 public:
  ColorTable() = default;
  explicit ColorTable(std::string text);

  // The escape sequence of `name`; nothing when no line defines it.
  std::optional<std::string> Find(std::string_view name) const;

  std::size_t size() const { return index_.size(); }
  bool empty() const { return index_.empty(); }

  // Every colour as (name, escape sequence), in the byte order of the names.
  std::vector<std::pair<std::string, std::string>> Entries() const;

  // The same names with the same escape sequences.
  bool operator==(const ColorTable& other) const;

  // Name comparisons made so far, in building the table and in lookups: its cost.
  std::size_t comparisons() const { return comparisons_; }

 private:
  // A defining line: where it starts in the text, and how long its name is.
  struct Line {
    std::uint32_t start;
    std::uint32_t nameLength;
  };

  std::string_view NameOf(Line line) const;
  std::string_view LineAt(Line line) const;

  std::string text_;
  std::vector<Line> index_;  // the last line of each name, sorted by name
  mutable std::size_t comparisons_ = 0;
};

}  // namespace utils
