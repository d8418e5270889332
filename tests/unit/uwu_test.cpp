#include <gtest/gtest.h>

#include "utils/uwu.hpp"

namespace {

TEST(Uwuify, WordRules) {
  struct Case {
    std::string_view message;
    std::string_view result;
  };
  const Case cases[] = {
      {"Arch Linux", "nyarch linuwu"},
      {"LINUX", "linuwu"},
      {"Ubuntu", "uwuntu"},
      {"Linux,", "winux,"},
      {"Ubuntu-Linux", "ubuntu-winux"},
      {"Hello World", "hello world"},
      {"Kernel", "kewnew"},
      {"terminal:", "tewminaw:"},
      {"memory:", "memOwOwy:"},
      {"Colorful", "cOwOwOwOwfuw"},
      {"snowowl", "snowoww"},
      {"owo-sun", "owo-sUwUn"},
      {"owouwu", "owouwu"},
      {"uptime:", "uptime:"},
      {"  two  spaces ", "  two  spaces "},
      {" ", " "},
      {"\xc3\x89" "COLE", "\xc3\xa9" "cOwOwe"},
      {"", ""},
      {"22.04.3", "22.04.3"},
      // Tabs and line feeds are part of a word.
      {"Tabs\tand", "tabs\tand"},
      {"linux\n", "winux\n"},
      // Inserted text is never scanned again.
      {"oooooo", "OwOOwOOwOOwOOwOOwO"},
      {"owo-uuu", "owo-UwUUwUUwU"},
      {"roller", "wOwOwwew"},
      {"rrrlll", "wwwwww"},
      // A byte that is not UTF-8 becomes U+FFFD, which can push a word past 5 bytes.
      {"ab\xff", "ab\xef\xbf\xbd"},
      {"lol\xff", "wOwOw\xef\xbf\xbd"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utils::uwuify(c.message), c.result) << '"' << c.message << '"';
  }
}

// Three words are swapped whole, whatever their case; the same letters inside a longer word,
// and other names, go through the letter rules instead.
TEST(Uwuify, SwapsThreeWholeWords) {
  struct Case {
    std::string_view message;
    std::string_view result;
  };
  const Case cases[] = {
      {"linux", "linuwu"},     {"arch", "nyarch"},        {"ubuntu", "uwuntu"},
      {"LiNuX", "linuwu"},     {"ARCH", "nyarch"},        {"uBuNtU", "uwuntu"},
      {"linuxes", "winuxes"},  {"archlinux", "awchwinux"}, {"nyarch", "nyawch"},
      {"linuwu", "winuwu"},    {"fedora", "fedOwOwa"},    {"debian", "debian"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utils::uwuify(c.message), c.result) << '"' << c.message << '"';
  }
}

}  // namespace
