#pragma once

#include <array>
#include <string_view>

// Fixed tables of the styled output, built into the program and never changed.
namespace constants {

// One basic colour of the 16-colour mode: its name and its SGR foreground code.
struct ColorCode {
  std::string_view name;
  std::string_view code;
};

// The basic colours and "*", in the order the 16-colour mode searches them; never fails.
extern const std::array<ColorCode, 9> Color_map;

// One whole-word swap of the uwu transform: a lower-case word and what replaces it.
struct NameChange {
  std::string_view word;
  std::string_view replacement;
};

// The words the uwu transform swaps whole, after lower-casing; never fails.
extern const std::array<NameChange, 3> Namechanges;

}  // namespace constants
