// The colour-file loader on any file contents.

#include <string>

#include "fuzz_support.hpp"
#include "utils/colors.hpp"

namespace {

// True for "ESC[38:2::R:G:Bm" with three optionally negative decimal numbers.
bool IsColorSequence(std::string_view sequence) {
  constexpr std::string_view kOpen = "\x1b[38:2::";
  if (!sequence.starts_with(kOpen) || !sequence.ends_with('m')) return false;
  // The opening ends in ":", so it can't share the closing "m", and the length left can't drop
  // below zero.
  sequence = sequence.substr(kOpen.size(), sequence.size() - kOpen.size() - 1);
  for (int field = 0; field < 3; ++field) {
    if (field > 0) {
      if (sequence.empty() || sequence.front() != ':') return false;
      sequence.remove_prefix(1);
    }
    if (!sequence.empty() && sequence.front() == '-') sequence.remove_prefix(1);
    std::size_t digits = sequence.find_first_not_of("0123456789");
    // find_first_not_of gives npos both when only digits remain and when nothing does, so a
    // missing last number needs the separate check for empty.
    if (digits == 0 || sequence.empty()) return false;
    sequence.remove_prefix(digits == std::string_view::npos ? sequence.size() : digits);
  }
  // Anything left after the third number, such as a fourth field, fails here.
  return sequence.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzzsupport::Require;
  std::string_view text = fuzzsupport::AsText(data, size);

  utils::ColorTable table = utils::parseColors(text);
  std::size_t count = 0;
  for (const auto& [name, sequence] : table.Entries()) {
    Require(name.find_first_of(" \n") == std::string::npos, "a colour name is one field");
    Require(IsColorSequence(sequence), "every colour is a 24-bit foreground sequence");
    Require(table.Find(name) == sequence, "every colour is found under its name");
    ++count;
  }
  Require(count == table.size(), "the table holds one entry per name");
  // Whatever came before, a later line for a name wins.
  std::string appended(text);
  // The leading "\n" ends an unfinished last line of the input, so the new line stands on its own.
  // The expected sequence keeps the sign of "-2" but drops that of "+3".
  appended += "\nfuzz 1 -2 +3\n";
  Require(utils::parseColors(appended).Find("fuzz") == "\x1b[38:2::1:-2:3m",
          "the last line of a colour wins");
  return 0;
}
