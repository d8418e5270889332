#pragma once

#include <span>
#include <string>
#include <string_view>

// The built-in text logos, one per distribution identifier, and their lookup.
namespace asciiarts {

// One logo file of the catalogue: "<identifier>.txt" and its bytes as stored.
struct AsciiFile {
  std::string_view name;
  std::string_view contents;
};

// The catalogue: every built-in logo file, sorted by name in byte order.
std::span<const AsciiFile> asciifiles();

// The logo text for `distroID` (exact, case-sensitive match of "<distroID>.txt"; the
// fallback "unknown.txt" otherwise) with every colour placeholder "{CAPITALS}" removed.
// The "{BACKGROUND_GREEN}" blocks of the manjaro logos are painted: their blanks, up to the
// next "{NORMAL}", become full blocks. Never fails.
std::string GetAscii(std::string_view distroID);

// True when the catalogue holds "<distroID>.txt" (the exact match GetAscii makes).
bool HasAscii(std::string_view distroID);

// The identifier of the logo that an os-release `id` names by itself, without its family:
// `id`'s own file, else `id` in ASCII lower case if that has a file, else the logo of an
// alias (matched in lower case: "sled", "sles_sap" and "suse-microos" show sles, "mariner"
// shows azurelinux, every "puppy_..." shows puppy); empty when none has a logo. The result
// views the catalogue.
std::string_view OwnLogo(std::string_view id);

// The identifier whose logo a system shows, from the os-release values `id` and `idLike`:
// OwnLogo(id) when there is one, else the first word of `idLike` (cut at blanks, empty words
// skipped) that has a logo as it is or in ASCII lower case, else `id`, which then gets the
// fallback logo. The result views the catalogue, or `id`.
std::string_view ChooseLogo(std::string_view id, std::string_view idLike);

// `text` with every "{", one or more "A"-"Z", "}" removed, scanning left to right.
std::string RemovePlaceholders(std::string_view text);

}  // namespace asciiarts
