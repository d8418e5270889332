#include <gtest/gtest.h>

#include "data/data.hpp"
#include "sys/errortext.hpp"

namespace {

TEST(ParseOsRelease, ValuesAsLookedUp) {
  struct Case {
    std::string_view text;
    std::string_view key;
    std::string_view value;
  };
  const Case cases[] = {
      {"ID=arch\n", "ID", "arch"},
      {"PRETTY_NAME=\"Arch Linux\"\n", "PRETTY_NAME", "Arch Linux"},
      {"ID=\"\"\"arch\"\"\n", "ID", "arch"},                 // runs of quotes go at each end
      {"ID=\"arch\n", "ID", "arch"},                         // only the leading quote
      {"ID=arch\"\n", "ID", "arch"},
      {"ID=\"ar\"ch\"\n", "ID", "ar\"ch"},                   // inner quote stays
      {"ID='arch'\n", "ID", "'arch'"},                       // single quotes stay
      {"  ID \t=\t arch  \n", "ID", "arch"},                 // blanks and tabs around
      {"NAME=\"  Arch  \"\n", "NAME", "  Arch  "},           // blanks inside quotes stay
      {"X=a=b\n", "X", "a"},                                 // cut at the second "="
      {"X=\"a=b\"\n", "X", "a"},                             // opening quote removed, closing cut off
      {"ID=first\nID=second\n", "ID", "second"},             // later line wins
      {"ID=\n", "ID", ""},
      {"ID\n", "ID", ""},                                    // no "=": not an assignment
      {"id=arch\n", "ID", ""},                               // keys are case-sensitive
      {"ID=arch\r\nNAME=x\r\n", "ID", "arch"},               // CRLF parses like LF
      {"ID=arch", "ID", "arch"},                             // no final newline
      {"# ID=x\nID=y\n", "# ID", "x"},                       // comments with "=" are stored
      {"ID=\u00a0arch\u2003\n", "ID", "arch"},               // Unicode white space trimmed
      {"ID=\\\"arch\\\"\n", "ID", "\\\"arch\\"},             // no escape processing
      {"", "ID", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(data::ParseOsRelease(c.text, c.key), c.value) << "text: " << c.text;
  }
}

TEST(ErrorText, LowerCaseSystemText) {
  EXPECT_EQ(sys::ErrorText(ENOENT), "no such file or directory");
  EXPECT_EQ(sys::ErrorText(EACCES), "permission denied");
  EXPECT_EQ(sys::ErrorText(EISDIR), "is a directory");
  EXPECT_EQ(sys::ErrorText(EIO), "input/output error");
}

}  // namespace
