#include "utils/colortable.hpp"

#include <algorithm>
#include <functional>
#include <limits>

#include "sys/split.hpp"
#include "sys/text.hpp"
#include "utils/printing.hpp"

namespace utils {
namespace {

std::string_view NameOf(std::string_view line) { return line.substr(0, line.find(' ')); }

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

ColorTable::ColorTable(std::string text) : text_(std::move(text)) {
  // Line starts are kept in 32 bits; a colour file is read up to a megabyte anyway.
  constexpr std::size_t kMaxText = std::numeric_limits<std::uint32_t>::max() - 1;
  if (text_.size() > kMaxText) text_.resize(kMaxText);
  // At most one name per non-empty line, and the slots at most half full.
  std::size_t lines = 0;
  for (std::string_view line : sys::Split(text_, '\n')) lines += line.empty() ? 0 : 1;
  std::size_t capacity = 2;
  while (capacity < 2 * lines) capacity *= 2;
  slots_.assign(capacity, 0);
  std::size_t start = 0;
  for (std::string_view line : sys::Split(text_, '\n')) {
    if (!line.empty()) {
      std::size_t slot = SlotOf(NameOf(line));
      if (slots_[slot] == 0) ++names_;
      slots_[slot] = static_cast<std::uint32_t>(start + 1);
    }
    start += line.size() + 1;
  }
}

std::string_view ColorTable::LineAt(std::uint32_t start) const {
  std::string_view rest = std::string_view(text_).substr(start);
  return rest.substr(0, rest.find('\n'));
}

std::size_t ColorTable::SlotOf(std::string_view name) const {
  std::size_t mask = slots_.size() - 1;
  std::size_t slot = std::hash<std::string_view>{}(name) & mask;
  while (slots_[slot] != 0 && NameOf(LineAt(slots_[slot] - 1)) != name) slot = (slot + 1) & mask;
  return slot;
}

std::optional<std::string> ColorTable::Find(std::string_view name) const {
  if (slots_.empty()) return std::nullopt;
  std::uint32_t entry = slots_[SlotOf(name)];
  if (entry == 0) return std::nullopt;
  return EscapeOf(LineAt(entry - 1));
}

std::vector<std::pair<std::string, std::string>> ColorTable::Entries() const {
  std::vector<std::uint32_t> starts;
  for (std::uint32_t entry : slots_) {
    if (entry != 0) starts.push_back(entry - 1);
  }
  std::sort(starts.begin(), starts.end());
  std::vector<std::pair<std::string, std::string>> entries;
  for (std::uint32_t start : starts) {
    std::string_view line = LineAt(start);
    entries.emplace_back(std::string(NameOf(line)), EscapeOf(line));
  }
  return entries;
}

bool ColorTable::operator==(const ColorTable& other) const {
  if (names_ != other.names_) return false;
  for (const auto& [name, escape] : Entries()) {
    if (other.Find(name) != escape) return false;
  }
  return true;
}

}  // namespace utils
