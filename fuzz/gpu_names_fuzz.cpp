// The video adapter names taken from any `lspci -v` output.

#include <string>

#include "data/data.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzzsupport::Require;
  std::string_view text = fuzzsupport::AsText(data, size);

  std::string names = data::ExtractGpuNames(text);
  Require(names.find('\n') == std::string::npos, "names are run together on one line");
  Require(names.size() <= text.size(), "names are pieces of the output");
  if (text.find("VGA") == std::string_view::npos) Require(names.empty(), "only VGA lines count");

  // Whatever came before, one more adapter line adds exactly its name.
  std::string appended(text);
  appended += "\n00:02.0 VGA compatible controller: Fuzz Adapter [X] (rev 01) (prog-if 00)\n";
  Require(data::ExtractGpuNames(appended) == names + "Fuzz Adapter [X]",
          "an adapter line adds its name after the others");
  return 0;
}
