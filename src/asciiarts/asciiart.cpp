#include "asciiarts/asciiart.hpp"

#include <algorithm>
#include <vector>

#include "sys/embedded.hpp"
#include "sys/split.hpp"
#include "sys/text.hpp"

namespace asciiarts {
namespace embedded {
std::span<const sys::EmbeddedFile> Files();
}

namespace {

constexpr std::string_view kFallback = "unknown.txt";
constexpr std::string_view kPaintStart = "{BACKGROUND_GREEN}";
constexpr std::string_view kPaintEnd = "{NORMAL}";
constexpr std::string_view kFullBlock = "\u2588";

// Length of the placeholder at the start of `text`, or 0 when there is none.
std::size_t PlaceholderLength(std::string_view text) {
  if (text.empty() || text.front() != '{') return 0;
  std::size_t i = 1;
  while (i < text.size() && text[i] >= 'A' && text[i] <= 'Z') ++i;
  if (i == 1 || i >= text.size() || text[i] != '}') return 0;
  return i + 1;
}

// Paints the background blocks: the opening sequence goes, and so does every blank up to the
// block's end, each replaced by a full block. Everything else is left for RemovePlaceholders.
std::string PaintBackgroundBlocks(std::string_view text) {
  std::string out;
  bool painting = false;
  while (!text.empty()) {
    if (text.starts_with(kPaintStart)) {
      painting = true;
      text.remove_prefix(kPaintStart.size());
      continue;
    }
    if (painting && (text.starts_with(kPaintEnd) || text.front() == '\n')) painting = false;
    out += (painting && text.front() == ' ') ? kFullBlock : text.substr(0, 1);
    text.remove_prefix(1);
  }
  return out;
}

const std::vector<AsciiFile>& Catalogue() {
  static const std::vector<AsciiFile> files = [] {
    std::vector<AsciiFile> list;
    for (const sys::EmbeddedFile& f : embedded::Files()) list.push_back({f.name, f.text()});
    return list;
  }();
  return files;
}

const AsciiFile* Find(std::string_view name) {
  std::span<const AsciiFile> files = asciifiles();
  auto it = std::lower_bound(files.begin(), files.end(), name,
                             [](const AsciiFile& f, std::string_view n) { return f.name < n; });
  return it != files.end() && it->name == name ? &*it : nullptr;
}

// The file that serves `distroID`, or nullptr.
const AsciiFile* FindLogo(std::string_view distroID) {
  std::string name(distroID);
  name += ".txt";
  return Find(name);
}

}  // namespace

std::span<const AsciiFile> asciifiles() { return Catalogue(); }

std::string RemovePlaceholders(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    if (std::size_t n = PlaceholderLength(text); n > 0) {
      text.remove_prefix(n);
      continue;
    }
    out += text.front();
    text.remove_prefix(1);
  }
  return out;
}

bool HasAscii(std::string_view distroID) { return FindLogo(distroID) != nullptr; }

namespace {

// Identifiers that editions and renamed systems ship in place of the one whose logo they show.
struct Alias {
  std::string_view id;
  std::string_view logo;
};
constexpr Alias kAliases[] = {
    {"mariner", "azurelinux"},
    {"sled", "sles"},
    {"sles_sap", "sles"},
    {"suse-microos", "sles"},
};
// Every "puppy_<edition>" identifier shows the one puppy logo.
constexpr Alias kPrefixAliases[] = {
    {"puppy_", "puppy"},
};

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The identifier of the catalogue's file for `id` as it is, else in lower case; empty when
// neither has one. The result views the catalogue, so it outlives `id`.
std::string_view LogoOf(std::string_view id) {
  if (id.empty()) return {};
  const AsciiFile* file = FindLogo(id);
  if (file == nullptr) file = FindLogo(AsciiLower(id));
  if (file == nullptr) return {};
  return file->name.substr(0, file->name.size() - std::string_view(".txt").size());
}

}  // namespace

std::string_view OwnLogo(std::string_view id) {
  if (std::string_view own = LogoOf(id); !own.empty()) return own;
  const std::string lower = AsciiLower(id);
  for (const Alias& alias : kAliases) {
    if (lower == alias.id) return LogoOf(alias.logo);
  }
  for (const Alias& alias : kPrefixAliases) {
    if (lower.starts_with(alias.id)) return LogoOf(alias.logo);
  }
  return {};
}

std::string_view ChooseLogo(std::string_view id, std::string_view idLike) {
  if (std::string_view own = OwnLogo(id); !own.empty()) return own;
  for (std::string_view word : sys::Split(idLike, ' ')) {
    if (std::string_view family = LogoOf(word); !family.empty()) return family;
  }
  return id;
}

std::string GetAscii(std::string_view distroID) {
  const AsciiFile* file = FindLogo(distroID);
  if (file == nullptr) file = Find(kFallback);
  if (file == nullptr) return {};
  std::string_view contents = file->contents;
  if (contents.find(kPaintStart) != std::string_view::npos) {
    return RemovePlaceholders(PaintBackgroundBlocks(contents));
  }
  return RemovePlaceholders(contents);
}

}  // namespace asciiarts
