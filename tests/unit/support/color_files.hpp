#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Colour-file texts of a given size, by the shape of their names.
namespace testsupport {

// The slot count of an open-addressing index kept at most half full for `names` names.
inline std::size_t HalfFullSlots(std::size_t names) {
  std::size_t slots = 2;
  while (slots < 2 * names) slots *= 2;
  return slots;
}

// Colour lines up to `bytes`: line i is `name(i)` coloured (i, 2, 3).
template <typename Name>
std::string ColorLines(std::size_t bytes, Name name) {
  std::string text;
  for (std::size_t i = 0;; ++i) {
    std::string line = name(i) + " " + std::to_string(i) + " 2 3\n";
    if (text.size() + line.size() > bytes) return text;
    text += line;
  }
}

// Distinct names whose std::hash falls in the first quarter of the slots a half-full
// index would have for the lines that fit in `bytes`: with linear probing they make one
// cluster as long as the file, so each new name walks all the ones before it.
inline std::string CollidingColorLines(std::size_t bytes) {
  // The slot count depends on how many lines fit, which depends on the names found for it.
  std::size_t slots = HalfFullSlots(bytes / 20);
  for (int attempt = 0;; ++attempt) {
    std::size_t next = 0;
    std::size_t lines = 0;
    std::string text = ColorLines(bytes, [&](std::size_t) {
      ++lines;
      for (;;) {
        std::string name = "c";
        name += std::to_string(next++);
        if ((std::hash<std::string_view>{}(name) & (slots - 1)) < slots / 4) return name;
      }
    });
    --lines;  // the name of the line that did not fit
    if (HalfFullSlots(lines) == slots || attempt == 8) return text;
    slots = HalfFullSlots(lines);
  }
}

}  // namespace testsupport
