#include "utils/colortable.hpp"

#include <algorithm>
#include <limits>

#include "sys/split.hpp"
#include "sys/text.hpp"

namespace utils {
namespace {

std::string EscapeOf(std::string_view line) {
  // The name and three numbers; missing fields count as 0, fields beyond are not looked at.
  std::string_view fields[4];
  std::size_t count = 0;
  for (std::string_view field : sys::Split(line, ' ')) {
    fields[count] = field;
    if (++count == 4) break;
  }
  return rgb(sys::ParseInt64(fields[1]), sys::ParseInt64(fields[2]), sys::ParseInt64(fields[3]));
}

}  // namespace

std::string rgb(std::int64_t red, std::int64_t green, std::int64_t blue) {
  std::string sequence = "\x1b[38:2::";
  sequence += sys::DecimalText(red);
  sequence += ':';
  sequence += sys::DecimalText(green);
  sequence += ':';
  sequence += sys::DecimalText(blue);
  sequence += 'm';
  return sequence;
}

ColorTable::ColorTable(std::string text) : text_(std::move(text)) {
  // Line starts are kept in 32 bits; a colour file is read up to a megabyte anyway.
  constexpr std::size_t kMaxText = std::numeric_limits<std::uint32_t>::max() - 1;
  if (text_.size() > kMaxText) text_.resize(kMaxText);
  std::size_t start = 0;
  for (std::string_view line : sys::Split(text_, '\n')) {
    if (!line.empty()) {
      index_.push_back({static_cast<std::uint32_t>(start),
                        static_cast<std::uint32_t>(std::min(line.find(' '), line.size()))});
    }
    start += line.size() + 1;
  }
  // A merge sort: no order of names, however chosen, costs more than n log n comparisons,
  // and lines of one name stay in file order, so the last of each run is the one that wins.
  std::stable_sort(index_.begin(), index_.end(), [this](Line a, Line b) {
    ++comparisons_;
    return NameOf(a) < NameOf(b);
  });
  auto last = std::unique(index_.rbegin(), index_.rend(), [this](Line a, Line b) {
    ++comparisons_;
    return NameOf(a) == NameOf(b);
  });
  index_.erase(index_.begin(), last.base());
}

std::string_view ColorTable::NameOf(Line line) const {
  return std::string_view(text_).substr(line.start, line.nameLength);
}

std::string_view ColorTable::LineAt(Line line) const {
  std::string_view rest = std::string_view(text_).substr(line.start);
  return rest.substr(0, rest.find('\n'));
}

std::optional<std::string> ColorTable::Find(std::string_view name) const {
  auto found = std::partition_point(index_.begin(), index_.end(), [&](Line line) {
    ++comparisons_;
    return NameOf(line) < name;
  });
  if (found == index_.end()) return std::nullopt;
  ++comparisons_;
  if (NameOf(*found) != name) return std::nullopt;
  return EscapeOf(LineAt(*found));
}

std::vector<std::pair<std::string, std::string>> ColorTable::Entries() const {
  std::vector<std::pair<std::string, std::string>> entries;
  entries.reserve(index_.size());
  for (Line line : index_) entries.emplace_back(std::string(NameOf(line)), EscapeOf(LineAt(line)));
  return entries;
}

bool ColorTable::operator==(const ColorTable& other) const {
  return Entries() == other.Entries();
}

}  // namespace utils
