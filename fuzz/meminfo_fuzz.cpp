// The meminfo parser on any bytes, whole and cut as one bounded read cuts them.

#include <string>

#include "data/data.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzzsupport::Require;
  std::string_view text = fuzzsupport::AsText(data, size);

  for (std::string_view seen : {text, text.substr(0, 1024)}) {
    std::int64_t total = data::ParseMeminfo(seen, false);
    std::int64_t used = data::ParseMeminfo(seen, true);
    for (std::int64_t kib : {total, used}) {
      std::string shown = data::formatmem(kib);
      Require(shown.size() > 3 && shown.ends_with("MiB"), "memory reads as a number of MiB");
    }
  }
  // Whatever came before, the later lines for the three keys win; available counts over free.
  std::string appended(text);
  appended += "\nMemTotal:\t 4096 kB\nMemFree: 1024 kB \nMemAvailable: 2048 kB\n";
  Require(data::ParseMeminfo(appended, false) == 4096, "the last MemTotal wins");
  Require(data::ParseMeminfo(appended, true) == 2048, "used is the last MemTotal - MemAvailable");
  // Without MemAvailable anywhere, used is total minus free.
  if (text.find("MemAvailable") == std::string_view::npos) {
    std::string withoutAvailable(text);
    withoutAvailable += "\nMemTotal:\t 4096 kB\nMemFree: 1024 kB \n";
    Require(data::ParseMeminfo(withoutAvailable, true) == 3072,
            "without MemAvailable, used is the last MemTotal - MemFree");
  }
  return 0;
}
