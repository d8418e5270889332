/*
 * Converts between decimal text and 64-bit integers, and measures, trims, lower-cases and cuts
 * UTF-8 byte strings held in string views. The code-point functions stand on DecodeUtf8, which for
 * non-empty text reports at least one byte, so a loop that removes what it reports always advances
 * and ends. It marks an invalid byte with code point -1, and each caller settles what that means:
 * one unit when counting, a stop when trimming, U+FFFD when lower-casing. No state is kept between
 * calls.
 */
#include "sys/text.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utf8proc.h>

namespace sys {

std::int64_t ParseInt64(std::string_view text) {
  // from_chars takes a "-" but no "+"; either sign must be followed by a digit.
  bool negative = !text.empty() && text.front() == '-';
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || negative)) digits.remove_prefix(1);
  if (digits.empty() || digits.front() < '0' || digits.front() > '9') return 0;
  // A negative number is parsed with its sign, so the lowest value, -9223372036854775808, is read
  // directly, though its magnitude doesn't fit the type.
  const char* first = negative ? text.data() : digits.data();
  const char* last = text.data() + text.size();
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(first, last, value);
  // Tested before the range error: from_chars consumes all the digits even on overflow, so twenty
  // nines give the upper limit, but twenty nines and an "x" give 0.
  if (end != last) return 0;
  if (error == std::errc::result_out_of_range) {
    return negative ? std::numeric_limits<std::int64_t>::min()
                    : std::numeric_limits<std::int64_t>::max();
  }
  return value;
}

int DecodeUtf8(std::string_view text, char32_t& codePoint) {
  codePoint = static_cast<char32_t>(-1);
  if (text.empty()) return 0;
  utf8proc_int32_t value = -1;
  // Four bytes are the longest UTF-8 sequence. The cap also keeps the length positive, since
  // utf8proc reads a negative one as "NUL-terminated".
  utf8proc_ssize_t length =
      utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                       static_cast<utf8proc_ssize_t>(std::min<std::size_t>(text.size(), 4)), &value);
  if (length <= 0 || value < 0) return 1;
  codePoint = static_cast<char32_t>(value);
  return static_cast<int>(length);
}

// A value outside the Unicode range, -1 included, encodes to zero bytes and appends nothing.
void AppendUtf8(std::string& out, char32_t codePoint) {
  utf8proc_uint8_t buffer[4];
  utf8proc_ssize_t length =
      utf8proc_encode_char(static_cast<utf8proc_int32_t>(codePoint), buffer);
  out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

std::size_t CodePointCount(std::string_view text) {
  std::size_t count = 0;
  while (!text.empty()) {
    char32_t cp;
    text.remove_prefix(static_cast<std::size_t>(DecodeUtf8(text, cp)));
    ++count;
  }
  return count;
}

bool IsUnicodeSpace(char32_t codePoint) {
  // White_Space is the separators plus five controls (TAB to CR) and NEXT LINE.
  if ((codePoint >= 0x09 && codePoint <= 0x0D) || codePoint == 0x85) return true;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(codePoint))) {
    case UTF8PROC_CATEGORY_ZS:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
      return true;
    default:
      return false;
  }
}

std::string_view TrimSpace(std::string_view text) {
  while (!text.empty()) {
    char32_t cp;
    int n = DecodeUtf8(text, cp);
    if (cp == static_cast<char32_t>(-1) || !IsUnicodeSpace(cp)) break;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  while (!text.empty()) {
    // A sequence ending here starts at most three bytes earlier; take the one that decodes
    // exactly to the end.
    bool trimmed = false;
    for (std::size_t n = 1; n <= 4 && n <= text.size(); ++n) {
      std::string_view tail = text.substr(text.size() - n);
      char32_t cp;
      // U+3000 is E3 80 80: one byte and two bytes don't decode, three do, so three are removed.
      // The test for -1 is needed because a stray byte also reports length 1, matching n = 1.
      if (DecodeUtf8(tail, cp) == static_cast<int>(n) && cp != static_cast<char32_t>(-1)) {
        if (IsUnicodeSpace(cp)) {
          text.remove_suffix(n);
          trimmed = true;
        }
        break;
      }
    }
    if (!trimmed) break;
  }
  return text;
}

std::string LowerCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    unsigned char b = static_cast<unsigned char>(text.front());
    if (b < 0x80) {
      out += (b >= 'A' && b <= 'Z') ? static_cast<char>(b + ('a' - 'A')) : static_cast<char>(b);
      text.remove_prefix(1);
      continue;
    }
    char32_t cp;
    int n = DecodeUtf8(text, cp);
    text.remove_prefix(static_cast<std::size_t>(n));
    if (cp == static_cast<char32_t>(-1)) {
      // One invalid byte becomes three here, so the size reserved above is a starting guess and
      // not a bound.
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(cp))));
    }
  }
  return out;
}

std::string RemoveOccurrences(std::string_view text, std::string_view piece, std::size_t maxCount) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  // An empty piece is found at every position without moving `start`, so it must not enter the
  // loop. Removing "ab" from "aabb" leaves "ab": the search resumes in `text` after the match, not
  // in `out`.
  for (std::size_t removed = 0; removed < maxCount && !piece.empty(); ++removed) {
    std::size_t at = text.find(piece, start);
    if (at == std::string_view::npos) break;
    out.append(text.substr(start, at - start));
    start = at + piece.size();
  }
  out.append(text.substr(start));
  return out;
}

std::string DecimalText(std::int64_t value) {
  char buffer[24];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)error;  // 20 digits and a sign always fit
  // to_chars writes no NUL, so the length comes from `end`.
  return std::string(buffer, end);
}

}  // namespace sys
