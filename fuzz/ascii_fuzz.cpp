// The text logo lookup on any identifier, and placeholder removal on any text.

#include <algorithm>
#include <string>

#include "asciiarts/asciiart.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzzsupport::Require;
  std::string_view input = fuzzsupport::AsText(data, size);

  std::string logo = asciiarts::GetAscii(input);
  std::string name = std::string(input) + ".txt";
  std::span<const asciiarts::AsciiFile> files = asciiarts::asciifiles();
  bool known = std::any_of(files.begin(), files.end(),
                           [&](const asciiarts::AsciiFile& f) { return f.name == name; });
  if (!known) Require(logo == asciiarts::GetAscii("unknown"), "an unknown identifier falls back");

  // Without braces nothing is a placeholder; one put between two such texts goes whole.
  std::string plain(input);
  std::erase_if(plain, [](char c) { return c == '{' || c == '}'; });
  Require(asciiarts::RemovePlaceholders(plain) == plain, "text without braces stays");
  std::size_t half = plain.size() / 2;
  std::string withPlaceholder = plain.substr(0, half) + "{FUZZ}" + plain.substr(half);
  Require(asciiarts::RemovePlaceholders(withPlaceholder) == plain, "a placeholder leaves no gap");
  // Braces around anything but one or more capitals are kept.
  std::string braced = "{" + plain + "}";
  bool capitals = !plain.empty() && std::all_of(plain.begin(), plain.end(),
                                                [](char c) { return c >= 'A' && c <= 'Z'; });
  Require(asciiarts::RemovePlaceholders(braced) == (capitals ? "" : braced),
          "only capitals in braces make a placeholder");
  Require(asciiarts::RemovePlaceholders(input).size() <= input.size(), "removal never adds");
  return 0;
}
