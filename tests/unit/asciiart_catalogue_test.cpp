// The built-in text logos measured as data: every file against its row of the catalogue.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "asciiarts/asciiart.hpp"
#include "support/asciiart_files.hpp"
#include "support/pieces.hpp"
#include "sys/text.hpp"

namespace {

using testsupport::LogoContents;
using testsupport::RowWidths;

// One measured logo. The fields are compared with fresh measurements of the stored file, so a
// change to a drawing needs its row changed as well.
struct Entry {
  std::string_view name;
  // The stored size, placeholders and line feeds included. A character outside ASCII counts here
  // with all its UTF-8 bytes but only once in `widths`.
  std::size_t bytes;
  // Code points per row after the "{CAPITALS}" placeholders are removed, cut at every "\n".
  std::vector<std::size_t> widths;
  // Names without their braces; a colour used several times in the drawing stands here once.
  std::set<std::string> placeholders;
  // Line feeds at the very start and at the very end of the stored bytes.
  int leadingLineFeeds;
  int finalLineFeeds;
};

// Repeat(18, 10, {0}) gives eleven entries: ten rows of 18 and the empty row behind the final line
// feed.
std::vector<std::size_t> Repeat(std::size_t width, std::size_t rows,
                                std::vector<std::size_t> tail) {
  std::vector<std::size_t> widths(rows, width);
  widths.insert(widths.end(), tail.begin(), tail.end());
  return widths;
}

// The rows have to stay in byte order of their names. Line feeds at the edges show up as zero
// widths: "alpine.txt" has one at each end and so begins and ends with 0, while "ios.txt" has two
// at its end and closes with 0, 0.
const std::vector<Entry>& Catalogue() {
  // clang-format off
  static const std::vector<Entry> entries = {
      {"alpine.txt", 83, {0, 12, 12, 16, 17, 12, 0}, {"BLUE"}, 1, 1},
      {"amog.txt", 57, {5, 5, 5, 5}, {}, 0, 0},
      {"amogos.txt", 308, Repeat(18, 10, {0}), {}, 0, 1},
      {"android.txt", 98, {0, 15, 15, 16, 15, 0}, {"GREEN", "RED"}, 1, 1},
      {"arch.txt", 105, {10, 11, 12, 13, 14, 15, 16, 0}, {"BLUE"}, 0, 1},
      {"archcraft.txt", 105, {10, 11, 12, 13, 14, 15, 16, 0}, {"BLUE"}, 0, 1},
      {"arcolinux.txt", 120, {10, 11, 12, 13, 18, 15, 16}, {"BLUE", "WHITE"}, 0, 0},
      {"artix.txt", 110, {10, 11, 12, 13, 14, 15, 16, 2}, {"BLUE"}, 0, 0},
      {"debian.txt", 80, {12, 13, 14, 13, 6, 10, 0}, {"RED"}, 0, 1},
      {"endeavouros.txt", 209, {10, 12, 13, 15, 16, 15, 11, 0}, {"BLUE", "MAGENTA", "RED"}, 0, 1},
      {"fedora.txt", 221, {13, 15, 16, 16, 15, 11, 11, 11, 0}, {"BLUE", "CYAN", "WHITE"}, 0, 1},
      {"freebsd.txt", 94, {0, 14, 14, 14, 14, 13, 12, 0}, {"RED"}, 1, 1},
      {"gentoo.txt", 109, {10, 12, 15, 15, 13, 11, 9, 0}, {"MAGENTA", "WHITE"}, 0, 1},
      {"gnu.txt", 160, {0, 0, 14, 15, 14, 10, 9, 0}, {"WHITE", "YELLOW"}, 2, 1},
      {"guix.txt", 160, {0, 0, 14, 15, 14, 10, 9, 0}, {"WHITE", "YELLOW"}, 2, 1},
      {"ios.txt", 112, {10, 12, 13, 12, 12, 0, 12, 0, 0}, {"BLUE", "GREEN", "PINK", "RED", "YELLOW"}, 0, 2},
      {"linuxmint.txt", 217, Repeat(15, 6, {0}), {"GREEN", "WHITE"}, 0, 1},
      {"macos.txt", 134, {10, 12, 13, 12, 13, 13, 12, 0},
       {"BLUE", "GREEN", "MAGENTA", "PINK", "RED", "YELLOW"}, 0, 1},
      // The "{BACKGROUND_GREEN}" sequences are no placeholders and still count here.
      {"manjaro-arm.txt", 684, {17, 53, 89, 53, 71, 71, 71, 71, 0}, {"BLACK", "NORMAL"}, 0, 1},
      {"manjaro.txt", 684, {17, 53, 89, 53, 71, 71, 71, 71, 0}, {"BLACK", "NORMAL"}, 0, 1},
      {"openbsd.txt", 177, {0, 13, 16, 14, 15, 15, 14, 14, 0}, {"LPINK", "RED", "WHITE", "YELLOW"}, 1, 1},
      {"opensuse-leap.txt", 70, {0, 0, 10, 11, 11, 10, 0}, {"GREEN", "WHITE"}, 2, 1},
      {"opensuse-tumbleweed.txt", 70, {0, 0, 10, 11, 11, 10, 0}, {"GREEN", "WHITE"}, 2, 1},
      {"pop.txt", 139, {17, 17, 17, 17, 16, 15, 0}, {"BLUE", "LPINK", "WHITE"}, 0, 1},
      {"raspbian.txt", 94, {12, 13, 13, 14, 13, 11, 0}, {"GREEN", "RED"}, 0, 1},
      {"slackware.txt", 147, {0, 17, 17, 17, 18, 16, 15, 0}, {"LPINK", "MAGENTA", "WHITE"}, 1, 1},
      {"solus.txt", 166, {0, 17, 17, 17, 17, 16, 15, 0}, {"BLUE", "LPINK", "WHITE"}, 1, 1},
      {"ubuntu.txt", 130, {10, 12, 13, 13, 13, 12, 0}, {"LPINK", "PINK"}, 0, 1},
      {"unknown.txt", 150, {10, 10, 9, 15, 14, 13, 12, 0}, {"WHITE", "YELLOW"}, 0, 1},
      {"void.txt", 119, {0, 12, 12, 12, 18, 17, 17, 0}, {"GREEN", "WHITE"}, 1, 1},
      {"windows.txt", 8, {8}, {}, 0, 0},
      {"xerolinux.txt", 113, {10, 17, 12, 13, 17, 15, 16, 0}, {"BLUE"}, 0, 1},
  };
  // clang-format on
  return entries;
}

// The drawings added after the measured catalogue: each keeps the house rules checked below
// instead of measures of its own.
constexpr std::string_view kHouseStyleFiles[] = {
    "almalinux.txt", "altlinux.txt",     "amzn.txt",           "azurelinux.txt",
    "bazzite.txt",   "blackarch.txt",    "blendos.txt",        "cachyos.txt",
    "centos.txt",    "chimera.txt",      "clear-linux-os.txt", "coreos.txt",
    "deepin.txt",    "devuan.txt",       "elementary.txt",     "exherbo.txt",
    "flatcar.txt",   "funtoo.txt",       "garuda.txt",         "kali.txt",
    "kaos.txt",      "mageia.txt",       "neon.txt",           "nixos.txt",
    "nobara.txt",    "ol.txt",           "openeuler.txt",      "openmandriva.txt",
    "opensuse.txt",  "openwrt.txt",      "parrot.txt",         "pclinuxos.txt",
    "photon.txt",    "postmarketos.txt", "puppy.txt",          "pureos.txt",
    "rhel.txt",      "rocky.txt",        "sles.txt",           "steamos.txt",
    "tinycore.txt",  "wolfi.txt",        "zorin.txt",
};

// Non-ASCII code points a drawing may use; besides them only printable ASCII and "\n".
constexpr char32_t kAllowedNonAscii[] = {
    U'\u03c9', U'\u00af', U'\u00d2', U'\u00d3', U'\u025b', U'\u2022', U'\u2500', U'\u2502',
    U'\u250c', U'\u2510', U'\u2514', U'\u2518', U'\u2524', U'\u2580', U'\u2584', U'\u2588',
    U'\u258b', U'\u258c', U'\u2590', U'\u25b3', U'\u25e0', U'\u25e2', U'\u25e3', U'\u2665',
};

// The line feed is the only control character let through; a tab, a carriage return or an escape
// is refused.
bool Allowed(char32_t c) {
  if (c == U'\n' || (c >= 0x20 && c <= 0x7e)) return true;
  return std::find(std::begin(kAllowedNonAscii), std::end(kAllowedNonAscii), c) !=
         std::end(kAllowedNonAscii);
}

// Fails the test at every code point `allowed` refuses and at the first invalid UTF-8 byte.
void CheckCharacters(std::string_view contents, bool (*allowed)(char32_t)) {
  for (std::size_t i = 0; i < contents.size();) {
    char32_t c = 0;
    int n = sys::DecodeUtf8(contents.substr(i), c);
    // Stops here because a length of zero or less would never move `i` forward, and after a bad
    // byte the later offsets would mean little.
    if (n <= 0 || c == static_cast<char32_t>(-1)) {
      ADD_FAILURE() << "invalid UTF-8 at byte " << i;
      return;
    }
    // std::dec sets the stream back, or the byte offset would be printed in hexadecimal too.
    EXPECT_TRUE(allowed(c)) << "code point U+" << std::hex << static_cast<unsigned>(c) << std::dec
                            << " at byte " << i;
    i += static_cast<std::size_t>(n);
  }
}

struct Scanned {
  std::string text;                  // the contents without placeholders
  std::map<std::string, int> names;  // placeholder name -> occurrences
};

// Strips "{" + capitals + "}" and counts the names, independently of the library's own scanner.
Scanned Scan(std::string_view contents) {
  Scanned s;
  for (std::size_t i = 0; i < contents.size();) {
    std::size_t j = i + 1;
    if (contents[i] == '{') {
      while (j < contents.size() && contents[j] >= 'A' && contents[j] <= 'Z') ++j;
      // At least one capital and a closing brace are needed, so "{}" stays in the text, and so
      // does "{BACKGROUND_GREEN}", where the run of capitals stops at the underscore.
      if (j > i + 1 && j < contents.size() && contents[j] == '}') {
        ++s.names[std::string(contents.substr(i + 1, j - i - 1))];
        i = j + 1;
        continue;
      }
    }
    // Only this one character is copied before the scan starts again at the next, so "{{RED}"
    // leaves one brace in the text and still counts RED.
    s.text += contents[i];
    ++i;
  }
  return s;
}

// For a text that is empty or all line feeds the search finds nothing, and the minimum turns that
// into the full length.
int LeadingLineFeeds(std::string_view s) {
  return static_cast<int>(std::min(s.find_first_not_of('\n'), s.size()));
}

// For "ab\n\n" the last other character is at 1, which gives 4 - 1 - 1 = 2. A text of line feeds
// alone counts them all.
int FinalLineFeeds(std::string_view s) {
  std::size_t last = s.find_last_not_of('\n');
  return static_cast<int>(last == std::string_view::npos ? s.size() : s.size() - 1 - last);
}

TEST(AsciiCatalogue, HoldsExactlyTheListedFilesInByteOrder) {
  std::vector<std::string_view> have;
  for (const asciiarts::AsciiFile& f : asciiarts::asciifiles()) have.push_back(f.name);
  std::vector<std::string_view> want;
  for (const Entry& e : Catalogue()) want.push_back(e.name);
  // Equal neighbours still pass as sorted; a name listed twice is caught further down, once both
  // lists are joined.
  EXPECT_TRUE(std::is_sorted(want.begin(), want.end())) << "the table itself is out of order";
  EXPECT_TRUE(std::is_sorted(std::begin(kHouseStyleFiles), std::end(kHouseStyleFiles)))
      << "the list of later drawings is out of order";
  // A fixed number, because a row removed together with its file would leave both lists equal and
  // pass unnoticed.
  EXPECT_EQ(want.size(), 32u);
  want.insert(want.end(), std::begin(kHouseStyleFiles), std::end(kHouseStyleFiles));
  // The two lists are each in order but not when put end to end, and `have` is left as the library
  // gives it, so the comparison also checks the library's own order.
  std::sort(want.begin(), want.end());
  EXPECT_EQ(std::adjacent_find(want.begin(), want.end()), want.end()) << "listed twice";
  EXPECT_EQ(have, want);
  for (std::string_view name : have) {
    ASSERT_TRUE(name.ends_with(".txt")) << name;
    std::string_view id = name.substr(0, name.size() - 4);
    EXPECT_FALSE(id.empty());
    // Digits, dots, underscores and capitals are refused in the part before ".txt".
    EXPECT_EQ(id.find_first_not_of("abcdefghijklmnopqrstuvwxyz-"), std::string_view::npos) << name;
  }
}

TEST(AsciiCatalogue, EveryFileHasItsMeasures) {
  for (const Entry& e : Catalogue()) {
    SCOPED_TRACE(e.name);
    std::string_view contents = LogoContents(e.name);
    EXPECT_EQ(contents.size(), e.bytes);

    CheckCharacters(contents, Allowed);

    Scanned s = Scan(contents);
    std::set<std::string> names;
    for (const auto& [name, count] : s.names) names.insert(name);
    EXPECT_EQ(names, e.placeholders);
    // Widths come from the text without placeholders, line feeds from the stored bytes. A file
    // starting with "{RED}" and a line feed would have an empty first row, yet no leading line
    // feed.
    EXPECT_EQ(RowWidths(s.text), e.widths);
    EXPECT_EQ(LeadingLineFeeds(contents), e.leadingLineFeeds);
    EXPECT_EQ(FinalLineFeeds(contents), e.finalLineFeeds);
  }
}

// Box drawing, block elements and geometric shapes: the later drawings use these, the omega
// mouth and printable ASCII, nothing else.
bool AllowedInHouseStyle(char32_t c) {
  // Being in the range is not enough: a shape also has to be in kAllowedNonAscii. The heart U+2665
  // is in that list but outside the range, so it is refused here.
  if (c == U'\n' || (c >= 0x20 && c <= 0x7e) || c == U'\u03c9') return true;
  return c >= 0x2500 && c <= 0x25ff && Allowed(c);
}

TEST(AsciiCatalogue, LaterDrawingsKeepTheHouseRules) {
  // The colours used by the measured logos form the palette for the later ones; a placeholder name
  // that no measured logo uses fails below.
  std::set<std::string> catalogueNames;
  for (const Entry& e : Catalogue()) {
    catalogueNames.insert(e.placeholders.begin(), e.placeholders.end());
  }
  for (std::string_view name : kHouseStyleFiles) {
    SCOPED_TRACE(name);
    std::string_view contents = LogoContents(name);
    ASSERT_FALSE(contents.empty());
    CheckCharacters(contents, AllowedInHouseStyle);

    Scanned s = Scan(contents);
    EXPECT_FALSE(s.names.empty()) << "no brand colour noted";
    for (const auto& [colour, count] : s.names) {
      EXPECT_TRUE(catalogueNames.contains(colour)) << "placeholder {" << colour << "}";
    }
    // Exactly one final line feed: the drawing's last row is drawn, the empty row after it is
    // the one every logo of the catalogue ends with.
    EXPECT_EQ(FinalLineFeeds(contents), 1);
    std::vector<std::size_t> widths = RowWidths(s.text);
    // The empty row after the final line feed is counted, so at most eight rows are left for the
    // drawing.
    EXPECT_LE(widths.size(), 9u);
    EXPECT_LE(*std::max_element(widths.begin(), widths.end()), 18u);
    // The face: one omega mouth with something drawn on both sides of it in its row.
    std::vector<std::string_view> rows = testsupport::Pieces(s.text, '\n');
    int mouths = 0;
    for (std::string_view row : rows) {
      // Searching on from at + 1 lands on the second byte of the omega, which cannot begin another
      // match, so no mouth is counted twice.
      for (std::size_t at = row.find("\u03c9"); at != std::string_view::npos;
           at = row.find("\u03c9", at + 1)) {
        ++mouths;
        EXPECT_NE(row.substr(0, at).find_last_not_of(' '), std::string_view::npos) << row;
        // The omega takes two bytes in UTF-8, so the right side starts at at + 2. A mouth at the
        // end of its row finds nothing there and fails.
        EXPECT_NE(row.find_first_not_of(' ', at + 2), std::string_view::npos) << row;
      }
    }
    EXPECT_EQ(mouths, 1);
  }
}

// Equal rows in the catalogue prove only equal measures, so the pairs are compared byte by byte.
// The list holds names without ".txt".
TEST(AsciiCatalogue, PairsAreByteIdentical) {
  for (const auto& [copy, original] : testsupport::kIdenticalLogos) {
    EXPECT_EQ(LogoContents(std::string(copy) + ".txt"),
              LogoContents(std::string(original) + ".txt"))
        << copy << " differs from " << original;
  }
}

TEST(AsciiCatalogue, WindowsIsTwoCapitalWords) {
  std::string_view text = LogoContents("windows.txt");
  std::size_t blank = text.find(' ');
  ASSERT_NE(blank, std::string_view::npos);
  EXPECT_EQ(text.find(' ', blank + 1), std::string_view::npos);
  // The second word runs to the end of the text, so a line feed after it would fail as a character
  // that is no capital.
  for (std::string_view word : {text.substr(0, blank), text.substr(blank + 1)}) {
    EXPECT_FALSE(word.empty());
    EXPECT_EQ(word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string_view::npos) << word;
  }
}

// The manjaro logo's painted blocks: "{BACKGROUND_GREEN}" opens a block that runs to the next
// "{NORMAL}"; every block but one is 1, 2, 4 or 10 blanks, and the one in the third row holds
// the face.
TEST(AsciiCatalogue, ManjaroBlocksAreBlanksAndOneFace) {
  constexpr std::string_view kOpen = "{BACKGROUND_GREEN}";
  constexpr std::string_view kClose = "{NORMAL}";
  // Openings per row; they add up to 20, the count of "{NORMAL}" checked below, so none of those
  // stands without a block. They also explain the catalogue's widths: an opening stays in the text
  // as 18 characters, which makes the second row 17 + 2 * 18 = 53 and the third 17 + 4 * 18 = 89.
  const int wantOpens[] = {0, 2, 4, 2, 3, 3, 3, 3, 0};
  std::string_view contents = LogoContents("manjaro.txt");
  std::map<std::string, int> names = Scan(contents).names;
  EXPECT_EQ(names["NORMAL"], 20);
  EXPECT_EQ(names["BLACK"], 1);

  // Cuts the stored contents and not the scanned text, from which the closing "{NORMAL}" marks
  // have been removed.
  std::vector<std::string_view> rows = testsupport::Pieces(contents, '\n');
  // Has to stop the test on a mismatch, because `r` also indexes wantOpens below.
  ASSERT_EQ(rows.size(), std::size(wantOpens));
  int faces = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    SCOPED_TRACE("row " + std::to_string(r + 1));
    std::string_view row = rows[r];
    int opens = 0;
    // The body moves `at` past the opening it found, so repeating the search from `at` does not
    // find the same one again.
    for (std::size_t at = row.find(kOpen); at != std::string_view::npos; at = row.find(kOpen, at)) {
      ++opens;
      at += kOpen.size();
      std::size_t end = row.find(kClose, at);
      ASSERT_NE(end, std::string_view::npos) << "a block is not closed in its row";
      std::string_view block = row.substr(at, end - at);
      // A brace inside means another placeholder or a second opening before the close, so blocks
      // cannot nest.
      EXPECT_EQ(block.find('{'), std::string_view::npos) << "block: " << block;
      if (block.find_first_not_of(' ') != std::string_view::npos) {
        ++faces;
        EXPECT_EQ(r, 2u) << "face block outside the third row: " << block;
      } else {
        // An empty block has nothing but blanks either, so it comes here and fails with size 0.
        EXPECT_TRUE(block.size() == 1 || block.size() == 2 || block.size() == 4 ||
                    block.size() == 10)
            << "a block of " << block.size() << " blanks";
      }
    }
    EXPECT_EQ(opens, wantOpens[r]);
  }
  EXPECT_EQ(faces, 1);
}

}  // namespace
