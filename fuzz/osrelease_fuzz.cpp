// The os-release parser on any file contents.

#include <string>

#include "data/data.hpp"
#include "fuzz_support.hpp"

// The first loop checks properties of any parsed value; the appended line then pins one exact
// result.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzzsupport::Require;
  std::string_view text = fuzzsupport::AsText(data, size);

  for (std::string_view key : {"ID", "PRETTY_NAME"}) {
    std::string value = data::ParseOsRelease(text, key);
    Require(value.find('\n') == std::string::npos, "a value comes from one line");
    // For "ID=a=b" the value is "a".
    Require(value.find('=') == std::string::npos, "a value is cut before its own \"=\"");
    Require(value.empty() || (value.front() != '"' && value.back() != '"'),
            "double quotes are gone from both ends");
    // An empty value passes too, as find returns 0 for it.
    Require(text.find(value) != std::string_view::npos, "a value is a piece of the file");
  }
  // Whatever came before, a later assignment wins.
  std::string appended(text);
  // The leading newline ends an unfinished last input line; the blanks, quotes and "\r" must all
  // be stripped.
  appended += "\n ID = \"fuzz\"\r";
  Require(data::ParseOsRelease(appended, "ID") == "fuzz", "the last assignment of a key wins");
  return 0;
}
