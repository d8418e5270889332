#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

// Walking the pieces of a text between separators one at a time, as views into the text:
// nothing is stored per piece, so a text made only of separators costs no more than itself.
namespace sys {

// The pieces of `text` cut at every `separator`, empty pieces included: "a||b" gives "a", "",
// "b", and the empty text gives one empty piece. A forward range of std::string_view.
class Split {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string_view*;
    using reference = std::string_view;

    iterator() = default;
    std::string_view operator*() const { return piece_; }
    iterator& operator++() {
      if (rest_ == std::string_view::npos) {
        done_ = true;
      } else {
        Cut(rest_);
      }
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const iterator& other) const {
      return done_ == other.done_ && (done_ || piece_.data() == other.piece_.data());
    }

   private:
    friend class Split;
    iterator(std::string_view text, char separator, bool done)
        : text_(text), separator_(separator), done_(done) {
      if (!done) Cut(0);
    }
    void Cut(std::size_t start) {
      std::size_t end = text_.find(separator_, start);
      piece_ = text_.substr(start, end == std::string_view::npos ? end : end - start);
      rest_ = end == std::string_view::npos ? end : end + 1;
    }

    std::string_view text_;
    std::string_view piece_;
    std::size_t rest_ = std::string_view::npos;  // where the next piece starts, npos at the last
    char separator_ = 0;
    bool done_ = true;
  };

  Split(std::string_view text, char separator) : text_(text), separator_(separator) {}
  iterator begin() const { return iterator(text_, separator_, false); }
  iterator end() const { return iterator(text_, separator_, true); }

 private:
  std::string_view text_;
  char separator_;
};

}  // namespace sys
