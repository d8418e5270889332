#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "main.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "utils/args.hpp"
#include "sys/output.hpp"
#include "utils/printing.hpp"

namespace {

using testsupport::TempDir;

std::string out;
std::string err;
std::vector<std::string> probeCalls;

void Capture(int fd, std::string_view text) { (fd == 1 ? out : err) += text; }

std::string FakeDistro() {
  probeCalls.push_back("distro");
  sys::Out("[probe]");
  return "Arch Linux";
}
std::string FakeUser() {
  probeCalls.push_back("username");
  return "alice";
}

const InfoGetter kFakeGetters[] = {{"distro", FakeDistro}, {"username", FakeUser}};

// Layout interpretation with a fixed logo, no uwu transform, the output captured and the
// probes replaced by fakes.
class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    utils::ResetRunState();
    utils::shoulduwuify = false;
    utils::measureLogo("");
    out.clear();
    err.clear();
    probeCalls.clear();
    sys::SetOutputSink(Capture);
    SetInfoGetters(kFakeGetters);
  }
  void TearDown() override {
    SetInfoGetters({});
    sys::SetOutputSink(nullptr);
    utils::ResetRunState();
  }
};

TEST_F(LayoutTest, LineGrammar) {
  struct Case {
    std::string_view layout;
    std::string_view stdoutText;
    std::string_view stderrText;
  };
  const Case cases[] = {
      {"", "", ""},
      {"println * hi", "  hi\x1b[0m\n", ""},
      {"println * hi\n", "  hi\x1b[0m\n", ""},                      // final "\n": empty line ignored
      {"println *", "", ""},                                        // two words: ignored
      {"println * ", "  \x1b[0m\n", ""},                            // three words, empty rest
      {"println  * hi", "  * hi\x1b[0m\n", "Unknown format code:  \n"},  // empty specifier
      {" println * hi", "", ""},                                    // empty action
      {"println\t*\thi", "", ""},                                   // tabs separate nothing
      {"println * hi\r\n", "  hi\r\x1b[0m\n", ""},                  // CR stays in the rest
      {"\xef\xbb\xbfprintln * hi", "", ""},                         // BOM joins the action
      {"println * a  b ", "  a  b \x1b[0m\n", ""},                  // rest kept exactly
      {"Print * x\nINFO * distro\n# * z\nprintLn * y", "", ""},     // other actions do nothing
      {"print * a\nprint * b", "  a\x1b[0mb\x1b[0m", ""},           // line stays open
  };
  for (const Case& c : cases) {
    SetUp();
    InterpretLayout(c.layout);
    EXPECT_EQ(out, c.stdoutText) << "layout: " << c.layout;
    EXPECT_EQ(err, c.stderrText) << "layout: " << c.layout;
  }
}

TEST_F(LayoutTest, UnknownActionsLeaveTheLineUntouched) {
  utils::measureLogo("L1\nL2");
  InterpretLayout("nope * x\nprintln * first");
  EXPECT_EQ(out, "L1  first\x1b[0m\n");
  EXPECT_EQ(utils::logoIndex, 1);
}

TEST_F(LayoutTest, KeywordsAreLookedUpExactly) {
  struct Case {
    std::string_view layout;
    std::string_view stdoutText;
  };
  const Case cases[] = {
      {"infoln * username", "  alice\x1b[0m\n"},
      {"info * Username", "  {UNKNOWN KEYWORD: Username}\x1b[0m"},
      {"info * username ", "  {UNKNOWN KEYWORD: username }\x1b[0m"},
      {"info * distro extra", "  {UNKNOWN KEYWORD: distro extra}\x1b[0m"},
      {"info * ", "  {UNKNOWN KEYWORD: }\x1b[0m"},
      {"info * username\r", "  {UNKNOWN KEYWORD: username\r}\x1b[0m"},
      {"info * username\nprint * @\ninfoln * username", "  alice\x1b[0m@\x1b[0malice\x1b[0m\n"},
  };
  for (const Case& c : cases) {
    SetUp();
    InterpretLayout(c.layout);
    EXPECT_EQ(out, c.stdoutText) << "layout: " << c.layout;
  }
}

TEST_F(LayoutTest, ProbeRunsBeforeTheLogoCellAndOncePerLine) {
  utils::measureLogo("LOGO");
  InterpretLayout("infoln * distro\ninfoln * distro");
  EXPECT_EQ(out, "[probe]LOGO  Arch Linux\x1b[0m\n[probe]      Arch Linux\x1b[0m\n");
  EXPECT_EQ(probeCalls, (std::vector<std::string>{"distro", "distro"}));
}

TEST_F(LayoutTest, UnknownKeywordIsStyledAndTransformedLikeAValue) {
  utils::shoulduwuify = true;
  InterpretLayout("info * Colorful");
  EXPECT_EQ(out, "  {unknOwOwn keywOwOwd: cOwOwOwOwfuw}\x1b[0m");
}

TEST_F(LayoutTest, OpenLastLineWithTheLogoUsedUpEndsWithoutNewline) {
  utils::measureLogo("A");
  InterpretLayout("println * one\nprint * two");
  utils::CutePrintEnd();
  EXPECT_EQ(out, "A  one\x1b[0m\n   two\x1b[0m");
}

TEST_F(LayoutTest, OpenLastLineIsEndedBeforeTheRemainingLogoLines) {
  utils::measureLogo("A\nB\nC");
  InterpretLayout("print * one");
  utils::CutePrintEnd();
  EXPECT_EQ(out, "A  one\x1b[0m\nB  \nC  \n");
}

TEST(InfoGetters, TheTwelveKeywordsInOrder) {
  std::vector<std::string_view> keywords;
  for (const InfoGetter& g : infoGetters()) {
    keywords.push_back(g.keyword);
    EXPECT_NE(g.getter, nullptr);
  }
  EXPECT_EQ(keywords, (std::vector<std::string_view>{"distro", "username", "uptime", "hostname",
                                                     "kernelname", "GPU", "shell", "terminal",
                                                     "memoryAll", "memoryUsed", "wm", "ip"}));
}

TEST(DefaultLayout, IsTheEighteenLineDefault) {
  EXPECT_EQ(defaultconfig.size(), 403u);
  EXPECT_EQ(defaultconfig.substr(0, 31), "println green glimmerpawh \xf0\x9f\x94\xa5\n");
  EXPECT_FALSE(defaultconfig.ends_with("\n"));
  EXPECT_EQ(std::count(defaultconfig.begin(), defaultconfig.end(), '\n'), 17);
}

// handleConfig against a private HOME.
class HandleConfigTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    ASSERT_EQ(mkdir((home_.path() + "/.config").c_str(), 0755), 0);
  }
  std::string ConfPath() const { return home_.path() + "/.config/glimmerpaw/conf"; }

  TempDir home_;
  testsupport::ScopedEnv homeEnv_{"HOME", home_.path()};
};

TEST_F(HandleConfigTest, FreshAccountGetsTheDefaultLayoutFile) {
  handleConfig();
  EXPECT_EQ(home_.Read(".config/glimmerpaw/conf"), defaultconfig);
  EXPECT_EQ(probeCalls, (std::vector<std::string>{"username", "distro"}));  // the fakes know two
  EXPECT_NE(out.find("glimmerpawh"), std::string::npos);
}

TEST_F(HandleConfigTest, NoconfPrintsTheDefaultAndLeavesTheUsersFile) {
  ASSERT_EQ(mkdir((home_.path() + "/.config/glimmerpaw").c_str(), 0755), 0);
  home_.Write(".config/glimmerpaw/conf", "println * mine");
  utils::Defaultconf = true;
  handleConfig();
  EXPECT_EQ(home_.Read(".config/glimmerpaw/conf"), "println * mine");
  EXPECT_EQ(out.find("mine"), std::string::npos);
  EXPECT_NE(out.find("glimmerpawh"), std::string::npos);
}

TEST_F(HandleConfigTest, EmptyFileStaysEmptyAndPrintsNothing) {
  ASSERT_EQ(mkdir((home_.path() + "/.config/glimmerpaw").c_str(), 0755), 0);
  home_.Write(".config/glimmerpaw/conf", "");
  handleConfig();
  EXPECT_EQ(out, "");
  EXPECT_EQ(home_.Read(".config/glimmerpaw/conf"), "");
}

TEST_F(HandleConfigTest, DirectoryAsLayoutGivesAnEmptyLayout) {
  ASSERT_EQ(mkdir((home_.path() + "/.config/glimmerpaw").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(ConfPath().c_str(), 0755), 0);
  handleConfig();
  EXPECT_EQ(out, "");
  struct stat st;
  ASSERT_EQ(stat(ConfPath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

}  // namespace
