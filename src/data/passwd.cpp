/*
 * Finds a user's home folder in passwd text by numeric user id.
 */
#include <cstdint>
#include <optional>

#include "data/data.hpp"
#include "sys/split.hpp"

namespace data {
namespace {

// The number a field of decimal digits spells, or nullopt for anything else.
std::optional<std::uint64_t> DecimalField(std::string_view field) {
  // Ten digits hold the largest 32-bit id, 4294967295, and can't overflow the 64-bit sum.
  if (field.empty() || field.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

}  // namespace

std::string PasswdHome(std::string_view passwdText, unsigned uid) {
  for (std::string_view line : sys::Split(passwdText, '\n')) {
    std::string_view fields[7];
    std::size_t count = 0;
    for (std::string_view field : sys::Split(line, ':')) {
      if (count == 7) break;
      fields[count++] = field;
    }
    // The home is the sixth field, so a line may lack the seventh; an id that isn't a number
    // matches no user.
    if (count < 6 || DecimalField(fields[2]) != std::optional<std::uint64_t>(uid)) continue;
    std::string_view home = fields[5];
    // The first matching line decides, even when its home isn't absolute.
    return home.starts_with('/') ? std::string(home) : std::string();
  }
  return {};
}

}  // namespace data
