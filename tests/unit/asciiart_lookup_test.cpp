// GetAscii: which file an identifier gets, and what is left of it once placeholders go.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "asciiarts/asciiart.hpp"
#include "support/asciiart_files.hpp"
#include "sys/text.hpp"

namespace {

using testsupport::LogoContents;
using testsupport::RowWidths;

using namespace std::string_view_literals;

constexpr std::string_view kFullBlock = "\u2588";
constexpr std::string_view kOpenBlock = "{BACKGROUND_GREEN}";
constexpr std::string_view kCloseBlock = "{NORMAL}";

std::size_t Count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos;
       at = text.find(what, at + what.size())) {
    ++n;
  }
  return n;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

TEST(RemovePlaceholders, RemovesOnlyBracedAsciiCapitals) {
  struct Case {
    std::string_view text;
    std::string_view want;
  };
  const Case cases[] = {
      {"a{RED}{BLUE}b", "ab"},  // side by side, both go and the neighbours join
      {"{RED} {RED}", " "},
      {"{BLUE}", ""},
      {"{X}y{Z}", "y"},
      {"{red}", "{red}"},  // lower case is no placeholder
      {"{Red}", "{Red}"},
      {"{}", "{}"},
      {"{A", "{A"},
      {"A}", "A}"},
      {"{RED1}", "{RED1}"},
      {"{A_B}", "{A_B}"},
      {"{BACKGROUND_GREEN}", "{BACKGROUND_GREEN}"},
      {"{{RED}}", "{}"},           // the inner match goes, the outer braces stay
      {"{RE{D}", "{RE"},           // a match holds no brace inside
      {"{A}}", "}"},               // it ends at the first "}"
      {"{\u00d2B}", "{\u00d2B}"},  // accented capitals are no ASCII capitals
      {"\u00d2\u03c9\u00d3", "\u00d2\u03c9\u00d3"},
      {"{ RED}", "{ RED}"},
      {"x{\nRED}", "x{\nRED}"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(asciiarts::RemovePlaceholders(c.text), c.want) << '"' << c.text << '"';
  }
}

TEST(GetAscii, IdentifiersWithoutAFileGetTheFallback) {
  const std::string fallback = asciiarts::GetAscii("unknown");
  ASSERT_EQ(fallback, asciiarts::RemovePlaceholders(LogoContents("unknown.txt")));
  ASSERT_NE(asciiarts::GetAscii("arch"), fallback);
  const std::string_view ids[] = {
      "Arch",  "ARCH",       "arch ",   " arch",    "\"arch\"",    "arch\n",   "",
      "/",     "x/arch",     "../arch", "./arch",   "arch/",       "arch.txt", "arc",
      "archc", "archcraft2", "\xff",    "arch\xff", "unknown.txt", "Windows",  "arch\0"sv,
  };
  for (std::string_view id : ids) {
    EXPECT_EQ(asciiarts::GetAscii(id), fallback) << '"' << id << '"';
  }
}

TEST(GetAscii, EachIdentifierGetsItsOwnFileWithoutPlaceholders) {
  for (const asciiarts::AsciiFile& f : asciiarts::asciifiles()) {
    std::string_view id = f.name.substr(0, f.name.size() - 4);
    if (f.contents.find(kOpenBlock) != std::string_view::npos) continue;  // painted, see below
    EXPECT_EQ(asciiarts::GetAscii(id), asciiarts::RemovePlaceholders(f.contents)) << id;
  }
}

TEST(GetAscii, ArchLosesItsOnePlaceholder) {
  std::string want(LogoContents("arch.txt"));
  ASSERT_EQ(Count(want, "{BLUE}"), 1u);
  want.erase(want.find("{BLUE}"), 6);
  const std::string got = asciiarts::GetAscii("arch");
  EXPECT_EQ(got, want);
  EXPECT_EQ(RowWidths(got), (std::vector<std::size_t>{10, 11, 12, 13, 14, 15, 16, 0}));
  std::string_view first = *sys::Split(got, '\n').begin();
  EXPECT_EQ(first.substr(0, 8), "        ");
  EXPECT_EQ(first.find_first_of(' ', 8), std::string_view::npos) << first;
}

TEST(GetAscii, FilesWithoutPlaceholdersComeBackByteForByte) {
  for (std::string_view id : {"windows", "amog", "amogos"}) {
    std::string name(id);
    name += ".txt";
    EXPECT_EQ(asciiarts::GetAscii(id), LogoContents(name)) << id;
  }
  const std::string windows = asciiarts::GetAscii("windows");
  EXPECT_EQ(windows.size(), 8u);
  EXPECT_EQ(windows.find('\n'), std::string::npos);
}

TEST(GetAscii, AccentedCapitalsInVoidStay) {
  std::string_view stored = LogoContents("void.txt");
  const std::string got = asciiarts::GetAscii("void");
  const std::size_t accents = Count(stored, "\u00d2") + Count(stored, "\u00d3");
  EXPECT_GT(accents, 0u);
  EXPECT_EQ(Count(got, "\u00d2") + Count(got, "\u00d3"), accents);
  EXPECT_EQ(got.find('{'), std::string::npos);
}

TEST(GetAscii, PairsGiveTheSameText) {
  for (const auto& [copy, original] : testsupport::kIdenticalLogos) {
    EXPECT_EQ(asciiarts::GetAscii(copy), asciiarts::GetAscii(original)) << copy;
  }
}

TEST(HasAscii, ExactlyTheCatalogueIdentifiers) {
  for (const asciiarts::AsciiFile& f : asciiarts::asciifiles()) {
    EXPECT_TRUE(asciiarts::HasAscii(f.name.substr(0, f.name.size() - 4))) << f.name;
  }
  for (std::string_view id : {"", "Debian", "debian ", "debian.txt", "x/debian", "nosuch"}) {
    EXPECT_FALSE(asciiarts::HasAscii(id)) << '"' << id << '"';
  }
}

// The os-release values ID and ID_LIKE (quotes already gone) -> the identifier whose logo shows.
TEST(ChooseLogo, OwnLogoThenTheFirstFamilyWordWithOne) {
  struct Case {
    std::string_view id;
    std::string_view idLike;
    std::string_view want;
  };
  const Case cases[] = {
      {"debian", "", "debian"},
      {"rocky", "rhel centos fedora", "rocky"},  // a logo of its own wins over the family
      {"trisquel", "debian", "debian"},
      {"scientific", "rhel centos fedora", "rhel"},
      {"tuxedo", "nosuch ubuntu debian", "ubuntu"},  // words without a logo are passed over
      {"x", "  nosuch   arch  ", "arch"},             // doubled, leading and trailing blanks
      {"nosuch", "other none", "nosuch"},             // no word has one: the fallback logo
      {"nosuch", "", "nosuch"},
      {"", "debian", "debian"},                       // no ID at all
      {"x", "Debian DEBIAN", "debian"},               // a family word in capitals
      {"x", "NoSuch Rhel debian", "rhel"},            // as it is, then lower case, word by word
      {"x", "debian\tarch", "x"},                     // only blanks separate words
      {"x", "\"debian\"", "x"},                       // quotes inside the value stay
      {"x", "debian.txt ../arch arch/", "x"},
      {"x", "unknown debian", "unknown"},             // the fallback's own identifier counts
      // The identifier itself in other letter case, and the aliases, come before the family.
      {"Debian", "arch", "debian"},
      {"OPENSUSE", "", "opensuse"},
      {"sled", "suse opensuse", "sles"},
      {"SLES_SAP", "", "sles"},
      {"suse-microos", "", "sles"},
      {"mariner", "", "azurelinux"},                  // a renamed system
      {"puppy_fossapup64", "", "puppy"},              // every edition of a prefix
      {"Puppy_S15Pup64", "", "puppy"},
      {"puppy", "", "puppy"},
      {"puppy_", "", "puppy"},
      {"xpuppy_a", "arch", "arch"},                   // the prefix only at the start
      {"sled2", "arch", "arch"},                      // an alias is matched whole
      {"Ubuntü", "", "Ubuntü"},                       // only ASCII letters are folded
  };
  for (const Case& c : cases) {
    EXPECT_EQ(asciiarts::ChooseLogo(c.id, c.idLike), c.want)
        << "ID=" << c.id << " ID_LIKE=" << c.idLike;
  }
}

// OwnLogo is the part of the choice that needs no ID_LIKE, so the family is read only when
// it is empty; its answer views the catalogue and outlives the identifier it was given.
TEST(ChooseLogo, OwnLogoNeedsNoFamily) {
  struct Case {
    std::string_view id;
    std::string_view want;
  };
  const Case cases[] = {
      {"arch", "arch"}, {"ARCH", "arch"}, {"Sles_Sap", "sles"}, {"trisquel", ""}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(asciiarts::OwnLogo(c.id), c.want) << c.id;
  std::string id = "Alpine";
  std::string_view own = asciiarts::OwnLogo(id);
  id.assign(id.size(), 'z');
  EXPECT_EQ(own, "alpine");
}

// The blanks inside each "{BACKGROUND_GREEN}" ... "{NORMAL}" block become full blocks; all else
// is as pattern removal leaves it.
TEST(GetAscii, ManjaroIsPaintedToSeventeenWideRows) {
  std::string_view stored = LogoContents("manjaro.txt");
  std::size_t blanksInBlocks = 0;
  for (std::size_t at = stored.find(kOpenBlock); at != std::string_view::npos;
       at = stored.find(kOpenBlock, at)) {
    at += kOpenBlock.size();
    std::size_t end = std::min(stored.find(kCloseBlock, at), stored.find('\n', at));
    ASSERT_NE(end, std::string_view::npos);
    std::string_view block = stored.substr(at, end - at);
    blanksInBlocks += static_cast<std::size_t>(std::count(block.begin(), block.end(), ' '));
  }
  ASSERT_GT(blanksInBlocks, 0u);

  const std::string got = asciiarts::GetAscii("manjaro");
  EXPECT_EQ(RowWidths(got), (std::vector<std::size_t>{17, 17, 17, 17, 17, 17, 17, 17, 0}));
  EXPECT_EQ(got.find('{'), std::string::npos);
  EXPECT_EQ(got.find('}'), std::string::npos);

  const std::string unpainted =
      asciiarts::RemovePlaceholders(ReplaceAll(std::string(stored), kOpenBlock, ""));
  EXPECT_EQ(Count(got, kFullBlock), Count(unpainted, kFullBlock) + blanksInBlocks);
  EXPECT_EQ(ReplaceAll(got, kFullBlock, " "), ReplaceAll(unpainted, kFullBlock, " "));
}

}  // namespace
