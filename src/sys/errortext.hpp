#pragma once

#include <string>

namespace sys {

// Lower-case system text for an errno, as the fatal lines show it ("no such file or
// directory", "permission denied", ...).
std::string ErrorText(int error);

}  // namespace sys
