// The text logo lookup on any identifier, the choice between ID (as it is, in lower case or
// through an alias) and the ID_LIKE words on any pair of values, and placeholder removal on
// any text.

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

  // The input cut in two is an ID and an ID_LIKE value. The choice, modelled independently:
  // the ID's own logo, as it is or in ASCII lower case, else an alias's, else the first
  // blank-separated word of ID_LIKE with a logo as it is or in lower case, else the ID.
  std::string_view id = input.substr(0, input.size() / 3);
  std::string_view idLike = input.substr(id.size());
  std::string_view chosen = asciiarts::ChooseLogo(id, idLike);
  auto lower = [](std::string_view text) {
    std::string out(text);
    for (char& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    return out;
  };
  auto logoOf = [&](std::string_view word) -> std::string {
    if (word.empty()) return {};
    if (asciiarts::HasAscii(word)) return std::string(word);
    if (std::string folded = lower(word); asciiarts::HasAscii(folded)) return folded;
    return {};
  };
  std::string want = logoOf(id);
  if (want.empty()) {
    std::string folded = lower(id);
    if (folded == "sled" || folded == "sles_sap" || folded == "suse-microos") want = "sles";
    if (folded == "mariner") want = "azurelinux";
    if (folded.starts_with("puppy_")) want = "puppy";
  }
  Require(asciiarts::OwnLogo(id) == want, "the ID's own logo is its file, in lower case or an alias's");
  for (std::size_t at = 0; want.empty() && at <= idLike.size();) {
    std::size_t end = std::min(idLike.find(' ', at), idLike.size());
    want = logoOf(idLike.substr(at, end - at));
    at = end + 1;
  }
  if (want.empty()) want = id;
  Require(chosen == want, "the choice follows the ID, its lower case, the aliases, then ID_LIKE");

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
