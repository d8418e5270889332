// The manual page and the shell completions must offer exactly the options that the parser
// accepts, and every identifier of the logo catalogue.

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "asciiarts/asciiart.hpp"
#include "utils/args.hpp"

namespace {

using Names = std::set<std::string, std::less<>>;

// A file that cannot be opened fails the test but still returns, as empty text, because the fatal
// ASSERT macros cannot be used in a function that returns a value.
std::string ReadSourceFile(std::string_view relative) {
  const std::string path = std::string(GLIMMERPAW_SOURCE_DIR) + "/" + std::string(relative);
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Names AcceptedOptions() {
  Names all;
  for (const utils::Option& option : utils::kOptions) all.emplace(option.name);
  return all;
}

// The hyphen counts as a name byte, so "opensuse" is not a word of its own inside "opensuse-leap".
// The "=" does not count, so it ends a name.
bool IsNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// Every "--name" or "--name=" in `text` that stands on its own (not inside a longer word).
Names OptionTokens(std::string_view text) {
  Names found;
  // Adding to i instead of subtracting from the size keeps a text shorter than two bytes from
  // wrapping the unsigned bound.
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    if (text.compare(i, 2, "--") != 0 || (i > 0 && IsNameByte(text[i - 1]))) continue;
    std::size_t end = i + 2;
    while (end < text.size() && IsNameByte(text[end]) && text[end] != '-') ++end;
    // Names may hold inner hyphens, but "--" alone or "--" before a blank is no option.
    while (end + 1 < text.size() && text[end] == '-' && IsNameByte(text[end + 1])) {
      // Steps over a hyphen that has a name byte after it: "--opensuse-leap" goes on to its end,
      // while "--a-" stops at "--a".
      ++end;
      while (end < text.size() && IsNameByte(text[end]) && text[end] != '-') ++end;
    }
    if (end == i + 2) continue;
    // The "=" stays in the token, since the names in the parser's table carry it too:
    // "--ascii=path" gives "--ascii=".
    if (end < text.size() && text[end] == '=') ++end;
    found.emplace(text.substr(i, end - i));
    // The loop's own increment then lands on end, the first byte after the token.
    i = end - 1;
  }
  return found;
}

// Whether `word` occurs in `text` with no name byte right before or after it.
bool ContainsWord(std::string_view text, std::string_view word) {
  for (std::size_t at = text.find(word); at != std::string_view::npos;
       at = text.find(word, at + 1)) {
    // A rejected hit does not end the search: for "arch" in "archlinux, arch" the first hit fails
    // on the "l" after it and the second one counts.
    const std::size_t after = at + word.size();
    if ((at == 0 || !IsNameByte(text[at - 1])) && (after == text.size() || !IsNameByte(text[after])))
      return true;
  }
  return false;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // With "<=" a text that ends in a newline gives a last empty line, and an empty text gives one
  // empty line.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The search resumes behind the inserted text, so a replacement is never replaced again. `from`
// must not be empty, or the loop would not end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The manual page's source with the escapes that hide option names undone.
std::string ManPageText() {
  std::string text = ReadSourceFile("docs/glimmerpaw.1");
  ReplaceAll(text, "\\-", "-");
  ReplaceAll(text, "\\(ti", "~");
  // The font escapes have to go before OptionTokens runs: in "\fB--name" the "B" is a name byte
  // right before the hyphens, and the option would be skipped.
  for (std::string_view font : {"\\fB", "\\fI", "\\fR", "\\fP"}) ReplaceAll(text, font, "");
  return text;
}

// The lines of one ".SH" section of the manual page.
std::vector<std::string> ManSection(std::string_view name) {
  std::vector<std::string> section;
  bool inside = false;
  for (const std::string& line : SplitLines(ManPageText())) {
    if (line.starts_with(".SH ")) {
      // Each heading switches the flag, so a section ends at the next ".SH " line. The title must
      // match exactly, and a section that is not found gives no lines.
      inside = std::string_view(line).substr(4) == name;
      continue;
    }
    if (inside) section.push_back(line);
  }
  return section;
}

Names CatalogueIdentifiers() {
  Names ids;
  for (const asciiarts::AsciiFile& file : asciiarts::asciifiles()) {
    std::string_view name = file.name;
    // The identifier is the catalogue's file name without ".txt"; a name without that ending is
    // taken as it is.
    if (name.ends_with(".txt")) name.remove_suffix(4);
    ids.emplace(name);
  }
  return ids;
}

TEST(ManPage, DescribesEveryOptionAsAnEntryOfOptions) {
  const std::vector<std::string> lines = ManSection("OPTIONS");
  Names headings;
  // A ".TP" line makes the next line the entry's tag, so one on the section's last line has no tag
  // and is left out.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i] != ".TP") continue;
    const Names tokens = OptionTokens(lines[i + 1]);
    // The set is sorted, so of several options on a tag line the first in byte order is taken, not
    // the leftmost. Options named only in the running text do not count as described.
    if (!tokens.empty()) headings.insert(*tokens.begin());
  }
  EXPECT_EQ(headings, AcceptedOptions());
}

TEST(ManPage, SynopsisListsEveryOption) {
  std::string synopsis;
  // The newline keeps an option at the end of one line from running into the start of the next.
  for (const std::string& line : ManSection("SYNOPSIS")) synopsis += line + "\n";
  EXPECT_EQ(OptionTokens(synopsis), AcceptedOptions());
}

TEST(ManPage, ListsEveryLogoIdentifier) {
  const Names ids = CatalogueIdentifiers();
  // With an empty catalogue the loop below would check nothing and the test would pass.
  ASSERT_FALSE(ids.empty()) << "the logo catalogue is empty";
  std::string logos;
  for (const std::string& line : ManSection("LOGOS")) logos += line + "\n";
  for (const std::string& id : ids) EXPECT_TRUE(ContainsWord(logos, id)) << id;
}

struct CompletionScript {
  const char* shell;
  const char* path;
};

// GoogleTest finds this by argument type and prints the shell's name for the parameter.
void PrintTo(const CompletionScript& script, std::ostream* out) { *out << script.shell; }

class Completion : public ::testing::TestWithParam<CompletionScript> {
 protected:
  // Option names the script offers; fish names its long options as "-l name" on the lines
  // of its `complete` commands.
  static Names Offered(std::string_view script) {
    Names offered = OptionTokens(script);
    for (const std::string& line : SplitLines(script)) {
      if (!line.starts_with("complete ")) continue;
      const std::size_t at = line.find(" -l ");
      if (at == std::string::npos) continue;
      std::size_t end = at + 4;
      while (end < line.size() && IsNameByte(line[end])) ++end;
      // " -l " is four bytes long, so the name starts at at + 4. It never gets a "=" here, so a
      // value option's "--name=" must also stand somewhere in the script for
      // OffersEveryAcceptedOption to pass.
      offered.insert("--" + line.substr(at + 4, end - at - 4));
    }
    return offered;
  }
};

TEST_P(Completion, OffersEveryAcceptedOption) {
  const Names offered = Offered(ReadSourceFile(GetParam().path));
  for (const std::string& option : AcceptedOptions())
    EXPECT_TRUE(offered.contains(option)) << GetParam().shell << " lacks " << option;
}

TEST_P(Completion, OffersNoOptionTheParserRejects) {
  // A value option may also be named without its "=" where the script matches it.
  Names known = AcceptedOptions();
  for (const utils::Option& option : utils::kOptions) {
    // Cutting the last byte relies on the name of every value option ending in "=".
    if (option.value) known.emplace(option.name.substr(0, option.name.size() - 1));
  }
  for (const std::string& option : Offered(ReadSourceFile(GetParam().path)))
    EXPECT_TRUE(known.contains(option)) << GetParam().shell << " offers " << option;
}

TEST_P(Completion, OffersEveryLogoIdentifier) {
  const Names ids = CatalogueIdentifiers();
  ASSERT_FALSE(ids.empty()) << "the logo catalogue is empty";
  const std::string script = ReadSourceFile(GetParam().path);
  for (const std::string& id : ids)
    EXPECT_TRUE(ContainsWord(script, id)) << GetParam().shell << " lacks " << id;
}

INSTANTIATE_TEST_SUITE_P(Shells, Completion,
                         ::testing::Values(CompletionScript{"bash", "completions/glimmerpaw.bash"},
                                           CompletionScript{"zsh", "completions/_glimmerpaw"},
                                           CompletionScript{"fish", "completions/glimmerpaw.fish"}),
                         [](const ::testing::TestParamInfo<CompletionScript>& info) {
                           // The suffix of a test name may hold only letters, digits and
                           // underscores and must be unique, which the shell names are and the
                           // paths are not.
                           return std::string(info.param.shell);
                         });

TEST(OptionTokens, FindsWholeOptionsOnly) {
  // "--nocolorconf" is a token of its own and not a second "--nocolor", the comma ends a name, and
  // "--" before a blank gives nothing.
  EXPECT_EQ(OptionTokens("a --nocolor, --nocolorconf --ascii=path -- x"),
            (Names{"--ascii=", "--nocolor", "--nocolorconf"}));
  // "x--nouwu" is refused for the "x" before it, and a name may start with a digit.
  EXPECT_EQ(OptionTokens("x--nouwu --16color --opensuse-leap --a-"),
            (Names{"--16color", "--a", "--opensuse-leap"}));
}

}  // namespace
