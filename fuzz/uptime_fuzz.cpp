// The seconds part of any uptime reading.

#include <string>

#include "data/data.hpp"
#include "fuzz_support.hpp"
#include "sys/text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzzsupport::Require;
  std::string_view text = fuzzsupport::AsText(data, size);

  std::string seconds = data::ParseUptime(text);
  std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) {
    Require(seconds.empty(), "no dot, no seconds");
    return 0;
  }
  Require(seconds == text.substr(0, dot), "the seconds are everything before the first dot");
  // Whatever the text, formatting its number never fails.
  Require(!data::FormatTime(sys::ParseInt64(seconds)).empty(), "a time is always shown");
  return 0;
}
