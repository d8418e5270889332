#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Byte-string helpers shared by the parsers. Texts are UTF-8 by convention and never
// converted; functions that look at code points say so.
namespace sys {

// Reads an optional "+" or "-" followed by one or more decimal digits and nothing else.
// Any other text, the empty text included, gives 0; values beyond the signed 64-bit range
// give the nearest limit.
std::int64_t ParseInt64(std::string_view text);

// Decodes one code point at the start of `text`. Returns the number of bytes it takes (1 to 4)
// and stores the code point; an invalid or truncated sequence takes 1 byte and yields -1.
int DecodeUtf8(std::string_view text, char32_t& codePoint);

// Appends the UTF-8 encoding of `codePoint` to `out`.
void AppendUtf8(std::string& out, char32_t codePoint);

// Number of code points, counting each byte that is not part of a valid sequence as one.
std::size_t CodePointCount(std::string_view text);

// True for the Unicode White_Space code points.
bool IsUnicodeSpace(char32_t codePoint);

// `text` without leading and trailing Unicode white space; invalid bytes are never space.
std::string_view TrimSpace(std::string_view text);

// Simple Unicode lower-case mapping of every code point; each byte that is not part of a
// valid sequence becomes U+FFFD. Plain ASCII keeps its length.
std::string LowerCase(std::string_view text);

// `text` without its first `maxCount` (npos: all) occurrences of the non-empty `piece`, found
// left to right in `text` itself (a piece formed by a removal is not looked at again).
std::string RemoveOccurrences(std::string_view text, std::string_view piece, std::size_t maxCount);

// Decimal text of `value`, with a leading "-" when negative.
std::string DecimalText(std::int64_t value);

}  // namespace sys
