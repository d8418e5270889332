#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace utils {

// The logo text and its lines (cut at every "\n"), handed out as views into the one text:
// nothing is kept per line, so a logo of line feeds costs no more than its bytes. Lines are
// asked for in order; asking for the one after the last is a step, any other a walk.
class LogoText {
 public:
  void assign(std::string_view text);  // a text of n line feeds has n + 1 lines
  void clear();                         // no lines at all
  std::size_t size() const { return count_; }
  std::string_view operator[](std::size_t index) const;

 private:
  std::string text_;
  std::size_t count_ = 0;
  mutable std::size_t cursorIndex_ = 0;   // the line last handed out
  mutable std::size_t cursorOffset_ = 0;  // where it starts in text_
};

}  // namespace utils
