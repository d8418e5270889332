// The version number taken from any `--version` output.

#include <string>

#include "data/data.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzzsupport::Require;
  std::string_view text = fuzzsupport::AsText(data, size);

  std::string version = data::ExtractVersion(text);
  bool hasDigit = text.find_first_of("0123456789") != std::string_view::npos;
  // Both sides are booleans, so this fails in either direction: a digit without a version, or a
  // version without a digit.
  Require(version.empty() != hasDigit, "a version exactly when the text holds a digit");
  // front() below needs a non-empty string.
  if (version.empty()) return 0;
  Require(version.front() >= '0' && version.front() <= '9', "a version starts with a digit");
  Require(version.find_first_not_of("0123456789.") == std::string::npos, "digits and dots only");
  // "1..2" gives "1.", since the scan stops at the second dot.
  Require(version.find("..") == std::string::npos, "at most one dot after a digit");
  // A version starts with a digit, so it cannot match before the first one.
  Require(text.find(version) == text.find_first_of("0123456789"),
          "the version is the first run of digits, taken as it stands");
  return 0;
}
