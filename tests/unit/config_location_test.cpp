// Where the configuration folder is for each combination of home folder and
// XDG_CONFIG_HOME, and the home folder an account has in the password database.

#include <gtest/gtest.h>

#include <string>

#include "data/data.hpp"

namespace {

// A fallback is given only when there is a home and an absolute XDG_CONFIG_HOME names a place
// other than the home's own .config.
TEST(ChooseConfigLocation, FollowsAnAbsoluteXdgConfigHomeAndKeepsTheOldFolderAsFallback) {
  struct Case {
    const char* name;
    const char* home;
    const char* xdg;
    data::ConfigLocation expected;
  };
  // Trailing slashes do not count when the two places are compared, so "/home/ada/.config/" is the
  // usual place and gets no fallback. "/" has to stay a slash, since an empty parent stands for
  // nowhere.
  const Case cases[] = {
      {"no XDG_CONFIG_HOME", "/home/ada", "", {"/home/ada/.config", ""}},
      {"absolute", "/home/ada", "/srv/cfg", {"/srv/cfg", "/home/ada/.config"}},
      {"trailing slashes add nothing", "/home/ada", "/srv/cfg//", {"/srv/cfg", "/home/ada/.config"}},
      {"the root itself", "/home/ada", "/", {"/", "/home/ada/.config"}},
      {"relative: ignored", "/home/ada", "cfg", {"/home/ada/.config", ""}},
      {"dot-relative: ignored", "/home/ada", "./cfg", {"/home/ada/.config", ""}},
      {"the usual place named: no fallback", "/home/ada", "/home/ada/.config/",
       {"/home/ada/.config", ""}},
      {"no home, absolute XDG_CONFIG_HOME", "", "/srv/cfg", {"/srv/cfg", ""}},
      {"no home, no XDG_CONFIG_HOME: nowhere", "", "", {"", ""}},
      {"no home, relative XDG_CONFIG_HOME: nowhere", "", "cfg", {"", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data::ConfigLocation got = data::ChooseConfigLocation(c.home, c.xdg);
    EXPECT_EQ(got.parent, c.expected.parent);
    EXPECT_EQ(got.fallback, c.expected.fallback);
  }
}

TEST(PasswdHome, TakesTheFirstEntryOfTheUidWithAnAbsoluteHome) {
  // Uid 1000 stands twice and ada's earlier line wins. The entries rel, empty and short have a
  // relative home, an empty one and no home field at all. As a uid, "+1004" is refused while
  // "01005" counts as 1005. The last line has neither a shell field nor a newline and still gives
  // its home.
  const std::string passwd =
      "root:x:0:0:root:/root:/bin/bash\n"
      "daemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n"
      "ada:x:1000:1000:Ada,,,:/home/ada:/bin/zsh\n"
      "twin:x:1000:1000::/home/twin:/bin/sh\n"
      "rel:x:1001:1001::home/rel:/bin/sh\n"
      "empty:x:1002:1002:::/bin/sh\n"
      "short:x:1003:1003\n"
      "sign:x:+1004:1004::/home/sign:/bin/sh\n"
      "lead:x:01005:1005::/home/lead:/bin/sh\n"
      "noshell:x:1006:1006::/home/noshell";
  struct Case {
    unsigned uid;
    const char* home;
  };
  const Case cases[] = {
      {0, "/root"},      {1000, "/home/ada"}, {1001, ""},      {1002, ""},
      {1003, ""},        {1004, ""},          {1005, "/home/lead"},
      {1006, "/home/noshell"}, {4242, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(data::PasswdHome(passwd, c.uid), c.home) << "uid " << c.uid;
  }
  // An empty database and one that holds only another uid both give the empty string.
  EXPECT_EQ(data::PasswdHome("", 0), "");
  EXPECT_EQ(data::PasswdHome("root:x:0:0:root:/root:/bin/bash", 1), "");
}

}  // namespace
