// The text logo lookup on any identifier, the choice between ID and the ID_LIKE words on any
// pair of values, and placeholder removal on any text.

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
  Require(asciiarts::HasAscii(input) == known, "HasAscii is the exact file lookup");

  // The input cut in two is an ID and an ID_LIKE value: the choice is the ID when it has a logo,
  // else a whole blank-separated word of ID_LIKE that has one, and the ID only when none has.
  std::string_view id = input.substr(0, input.size() / 3);
  std::string_view idLike = input.substr(id.size());
  std::string_view chosen = asciiarts::ChooseLogo(id, idLike);
  bool wordHasLogo = false;
  for (std::size_t at = 0; at <= idLike.size();) {
    std::size_t end = std::min(idLike.find(' ', at), idLike.size());
    wordHasLogo = wordHasLogo || (end > at && asciiarts::HasAscii(idLike.substr(at, end - at)));
    at = end + 1;
  }
  if (asciiarts::HasAscii(id)) {
    Require(chosen == id, "an ID with a logo keeps it");
  } else if (wordHasLogo) {
    Require(asciiarts::HasAscii(chosen), "the family word chosen has a logo");
    std::string padded = " " + std::string(idLike) + " ";
    Require(padded.find(" " + std::string(chosen) + " ") != std::string::npos,
            "the family word chosen is a whole word of ID_LIKE");
  } else {
    Require(chosen == id, "without a logo in the family the ID stays");
  }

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
