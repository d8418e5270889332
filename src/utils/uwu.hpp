#pragma once

#include <string>
#include <string_view>

// The uwu transform of a segment's words.
namespace utils {

// `message` with every blank-separated word lower-cased, swapped or uwu-ified; blanks are
// kept exactly. Never fails.
std::string uwuify(std::string_view message);

}  // namespace utils
