/*
 * Finds logo lines on demand by scanning from a remembered cursor, which has to be reset whenever
 * the text changes.
 */
#include "utils/logotext.hpp"

#include <algorithm>

namespace utils {

void LogoText::assign(std::string_view text) {
  text_.assign(text);
  count_ = static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\n')) + 1;
  cursorIndex_ = 0;
  cursorOffset_ = 0;
}

void LogoText::clear() {
  text_.clear();
  count_ = 0;
  cursorIndex_ = 0;
  cursorOffset_ = 0;
}

std::string_view LogoText::operator[](std::size_t index) const {
  if (index >= count_) return {};
  if (index < cursorIndex_) {
    cursorIndex_ = 0;
    cursorOffset_ = 0;
  }
  while (cursorIndex_ < index) {
    // A line feed is sure to be found: index is below count_, which is one more than their number.
    cursorOffset_ = text_.find('\n', cursorOffset_) + 1;
    ++cursorIndex_;
  }
  std::string_view rest = std::string_view(text_).substr(cursorOffset_);
  return rest.substr(0, rest.find('\n'));
}

}  // namespace utils
