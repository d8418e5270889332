// The window manager's name from any `wmctrl -m` output.

#include <string>

#include "data/data.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzzsupport::Require;
  std::string_view text = fuzzsupport::AsText(data, size);

  std::string name = data::ParseWM(text);
  // Without a newline, find returns npos and substr keeps the whole text.
  std::string_view first = text.substr(0, text.find('\n'));
  Require(name.find('\n') == std::string::npos, "one line only");
  Require(name.size() <= first.size(), "removals only shorten the line");
  // "Name: KWin" may become "KWin", so a labelled line is held only to the two checks above.
  Require(first.find("Name: ") != std::string_view::npos || name == first,
          "a line without the label comes through unchanged");
  return 0;
}
