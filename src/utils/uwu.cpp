/*
 * Rewrites a message word by word: the text is split at each blank, every word is transformed on
 * its own without regard to its neighbours, and the results are joined with one blank between
 * them.
 */
#include <algorithm>

#include "constants/constants.hpp"
#include "sys/split.hpp"
#include "sys/text.hpp"
#include "utils/uwu.hpp"

namespace utils {
namespace {

// `word` with every `from` replaced by `to`, in one pass, so inserted text is not rescanned.
std::string replaceAll(std::string_view word, char from, std::string_view to) {
  std::string out;
  out.reserve(word.size());
  for (char c : word) {
    if (c == from) {
      out += to;
    } else {
      out += c;
    }
  }
  return out;
}

std::string uwuWord(std::string_view word) {
  std::string lower = sys::LowerCase(word);
  for (const constants::NameChange& change : constants::Namechanges) {
    if (lower == change.word) return std::string(change.replacement);
  }
  if (lower.size() <= 5) return lower;
  // At most one vowel swap runs, and 'r' and 'l' become 'w' afterwards in either case: "proton",
  // unless the table lists it, goes to "prOwOtOwOn" and then "pwOwOtOwOn", while "glimmerpawh" has
  // no 'o' and gives "gwimmewpawh".
  if (lower.find("owo") == std::string::npos) {
    lower = replaceAll(lower, 'o', "OwO");
  } else if (lower.find("uwu") == std::string::npos) {
    lower = replaceAll(lower, 'u', "UwU");
  }
  std::replace(lower.begin(), lower.end(), 'r', 'w');
  std::replace(lower.begin(), lower.end(), 'l', 'w');
  return lower;
}

}  // namespace

std::string uwuify(std::string_view message) {
  std::string out;
  out.reserve(message.size());
  bool first = true;
  for (std::string_view word : sys::Split(message, ' ')) {
    if (!first) out += ' ';
    first = false;
    out += uwuWord(word);
  }
  return out;
}

}  // namespace utils
