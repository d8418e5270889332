#include "constants/constants.hpp"

namespace constants {

// The 16-colour mode takes the first name that occurs in a specifier, so this order decides
// specifiers that name several colours.
constexpr std::array<ColorCode, 9> Color_map = {{
    {"black", "30"},
    {"red", "31"},
    {"green", "32"},
    {"yellow", "33"},
    {"blue", "34"},
    {"magenta", "35"},
    {"cyan", "36"},
    {"white", "37"},
    {"*", "37"},
}};

constexpr std::array<NameChange, 3> Namechanges = {{
    {"linux", "linuwu"},
    {"arch", "nyarch"},
    {"ubuntu", "uwuntu"},
}};

}  // namespace constants
