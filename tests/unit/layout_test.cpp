/*
 * Checks how a layout text becomes terminal output, from the grammar of a line through keyword
 * lookup to the layout file under HOME. Most tests run in one process with a sink that collects
 * the output in globals and with fake getters in place of the real probes; the fixture sets both
 * up and takes them down again. One test instead runs the real keyword table in private namespaces
 * against prepared system files and tools. The last group drives handleConfig with a temporary
 * HOME and compares both the output and the file left on disk.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "main.hpp"
#include "support/scoped_env.hpp"
#include "support/system_files.hpp"
#include "support/system_uname.hpp"
#include "support/temp_dir.hpp"
#include "sys/output.hpp"
#include "utils/args.hpp"
#include "utils/colors.hpp"
#include "utils/configfolder.hpp"
#include "utils/logo.hpp"

namespace {

using testsupport::TempDir;

// Globals, since the sink and the getters are plain functions with no place to carry state. SetUp
// empties them.
std::string out;
std::string err;
std::vector<std::string> probeCalls;

// Descriptor 1 goes to `out` and any other to `err`, in the order written.
void Capture(int fd, std::string_view text) { (fd == 1 ? out : err) += text; }

// Writes to the output itself while it runs, so its place in the captured text shows when the
// probe was called relative to the logo.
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
  // Also called directly by tests that loop over cases, so it must leave a fresh state however
  // often it runs. The empty logo leaves just the two blanks of margin before a row's text.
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
  // The getter table and the sink are global to the program, so both are handed back for tests
  // that use the real ones.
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
  // A line is action, blank, specifier, blank, rest, split at the first two single blanks only. In
  // "println  * hi" the second blank follows at once, so the specifier is empty, the rest is "*
  // hi", and the unknown code is reported on stderr while the text still prints.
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
    // A case may leave its output line open, as "print" does; without a fresh state the next case
    // would carry on in that line and lack its margin.
    SetUp();
    InterpretLayout(c.layout);
    EXPECT_EQ(out, c.stdoutText) << "layout: " << c.layout;
    EXPECT_EQ(err, c.stderrText) << "layout: " << c.layout;
  }
}

// A line with an unknown action must not use up a logo row: "L1" still stands before the first
// printed text, and the index has moved by one, not two.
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
  // The keyword is the whole rest of the line, so a trailing blank, a CR or a second word makes it
  // unknown. The last case shows three pieces sharing one row, with the margin printed only before
  // the first.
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
  // The logo has a single row of four characters. The second output row is past its end, so four
  // blanks stand in for it, followed by the usual two, and the values stay in one column.
  EXPECT_EQ(out, "[probe]LOGO  Arch Linux\x1b[0m\n[probe]      Arch Linux\x1b[0m\n");
  EXPECT_EQ(probeCalls, (std::vector<std::string>{"distro", "distro"}));
}

std::string Empty() { return {}; }
std::string Named() { return "named"; }
std::string SecondSource() {
  probeCalls.push_back("second");
  return "second";
}
std::string EchoFact(std::string_view output) { return data::OneLine(output); }
// Succeeds but prints nothing, which makes the value empty without any failure of the tool.
data::ToolProbe SilentTool() { return {"/bin/true", {}, EchoFact}; }
data::ToolProbe NamingTool() { return {"/bin/echo", {"tool"}, EchoFact}; }

// A keyword whose value comes out empty, from its getter or its tool, asks its second source;
// any other value stands and the second source is never asked.
TEST_F(LayoutTest, AnEmptyValueAsksTheSecondSource) {
  // The fields are keyword, getter, tool and second source. The tool rows pair the tool with a
  // getter that would give the opposite result, so the expected values also show that the tool's
  // answer is the one used when there is a tool.
  const InfoGetter table[] = {{"emptyGetter", Empty, nullptr, SecondSource},
                              {"namedGetter", Named, nullptr, SecondSource},
                              {"silentTool", Named, SilentTool, SecondSource},
                              {"namingTool", Empty, NamingTool, SecondSource},
                              {"noSecond", Empty}};
  SetInfoGetters(table);
  struct Case {
    std::string_view layout;
    std::string_view stdoutText;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"infoln * emptyGetter", "  second\x1b[0m\n", {"second"}},
      {"infoln * namedGetter", "  named\x1b[0m\n", {}},
      {"infoln * silentTool", "  second\x1b[0m\n", {"second"}},
      {"infoln * namingTool", "  tool\x1b[0m\n", {}},
      {"infoln * noSecond", "  \x1b[0m\n", {}},
  };
  for (const Case& c : cases) {
    // Only the captures are cleared. Calling SetUp here, as other loops do, would put kFakeGetters
    // back in place of this table; the cases all end their line, so no open row carries over.
    out.clear();
    probeCalls.clear();
    InterpretLayout(c.layout);
    EXPECT_EQ(out, c.stdoutText) << c.layout;
    EXPECT_EQ(probeCalls, c.calls) << c.layout;
  }
}

TEST_F(LayoutTest, UnknownKeywordIsStyledAndTransformedLikeAValue) {
  utils::shoulduwuify = true;
  InterpretLayout("info * Colorful");
  // Lower-cased first, then "o" becomes "OwO" and "r" and "l" become "w": "Colorful" gives c, OwO,
  // w, OwO, w, f, u, w. The text around the keyword goes through the same change, the braces
  // untouched.
  EXPECT_EQ(out, "  {unknOwOwn keywOwOwd: cOwOwOwOwfuw}\x1b[0m");
}

// The real keyword table through the layout: each keyword prints what its own probe finds.
// Every probe finds a different value here (fixture system files, fake tools and shell, the
// terminal's variable, one network interface), so a keyword answered by another probe shows.
TEST(InfoKeywords, EachPrintsWhatItsProbeFinds) {
  struct Case {
    std::string_view keyword;
    std::string value;
  };
  std::string kernel = testsupport::SystemUname("-srm");
  ASSERT_TRUE(kernel.ends_with("\n")) << kernel;
  // uname ends its line with a newline, which the keyword's value does not have.
  kernel.pop_back();
  // The numbers follow from the fixture files below. 12345 s is 3 * 3600 + 25 * 60 + 45. MemTotal
  // 16318412 kB / 1024 gives 15935 with the fraction dropped, and total less free, 15083845 kB,
  // gives 14730.
  const Case cases[] = {
      {"distro", "Fixture Linux 1"},
      {"username", "tester"},
      {"uptime", "3h 25m 45s"},
      {"hostname", "testbox"},
      {"kernelname", kernel},
      {"GPU", "Maker A Graphics 620"},
      {"shell", "fakesh 5.2.15"},
      {"terminal", "Konsole"},
      {"memoryAll", "15935MiB"},
      {"memoryUsed", "14730MiB"},
      {"wm", "testwm"},
      {"ip", "10.1.2.3"},
  };
  // Guards the table's completeness: a keyword added to the program without a case here fails the
  // test instead of going unchecked.
  for (const InfoGetter& g : infoGetters()) {
    EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases),
                            [&](const Case& c) { return c.keyword == g.keyword; }))
        << "no case for the keyword " << g.keyword;
  }

  TempDir tools;
  tools.WriteScript("whoami", "echo tester\n");
  // The host's names come from the kernel: a uname on PATH must not be asked.
  tools.WriteScript("uname", "echo from-the-tool\n");
  // Answers only when called with exactly "-v"; with other arguments it prints nothing and fails,
  // so a changed command line shows as a wrong value.
  tools.WriteScript("lspci",
                    "[ \"$*\" = -v ] && echo '00:02.0 VGA compatible controller: Maker A Graphics 620 "
                    "(rev 07)'\n");
  tools.WriteScript("wmctrl", "[ \"$*\" = -m ] && printf 'Name: testwm\\nClass: N/A\\n'\n");
  tools.WriteScript("fakesh", "echo 'fakesh, version 5.2.15(1)-release'\n");
  // The fakes come first and win over installed tools of the same name. The system directories
  // stay on the path because the network set-up below needs `ip`.
  testsupport::ScopedEnv path("PATH", tools.path() + ":/usr/bin:/bin:/usr/sbin:/sbin");
  testsupport::ScopedEnv shell("SHELL", tools.path() + "/fakesh");
  testsupport::ScopedEnv program("TERM_PROGRAM", "Konsole");
  testsupport::ScopedEnv display("DISPLAY", ":0");

  // Layout and expected text grow together, so they agree in order: each case adds one "infoln"
  // line and the row it should print.
  std::string layout;
  std::string expected;
  for (const Case& c : cases) {
    layout += "infoln * " + std::string(c.keyword) + "\n";
    expected += "  " + std::string(c.value) + "\x1b[0m\n";
  }
  const std::map<std::string, std::string> files = {
      {"/etc/os-release", "PRETTY_NAME=\"Fixture Linux 1\"\nID=fixture\n"},
      {"/proc/meminfo", "MemTotal:       16318412 kB\nMemFree:         1234567 kB\n"},
      {"/proc/uptime", "12345.67 98765.43\n"},
  };
  testsupport::IsolatedRun run = testsupport::RunWithSystemFiles(
      files,
      [&] {
        // The shell's own output is discarded because the run's output is compared in full. Some
        // kernels have no dummy interface, so a bridge is tried before giving up; with set -e a
        // later failure ends the script.
        const char* network =
            "exec >/dev/null 2>&1; set -e; ip link add d0 type dummy || ip link add d0 type bridge; "
            "ip link set d0 up; ip addr add 10.1.2.3/24 dev d0";
        // Different exit codes tell a failed network set-up from a failed host name when
        // exitStatus is checked.
        if (std::system(network) != 0) _exit(4);
        if (sethostname("testbox", 7) != 0) _exit(5);
        // A plain TEST has no fixture, so the state that LayoutTest::SetUp would prepare is set
        // here, before the layout is read.
        utils::ResetRunState();
        utils::shoulduwuify = false;
        utils::measureLogo("");
        InterpretLayout(layout);
      },
      CLONE_NEWNET | CLONE_NEWUTS);
  // Without the namespaces the host's own address and name would be printed, so there is nothing
  // to compare.
  if (!run.isolated) {
    GTEST_SKIP() << "needs root to make private mount, network and UTS namespaces";
  }
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.output, expected);
}

// Every keyword answered by its own name in angle brackets.
const InfoGetter kNamedGetters[] = {
    {"distro", [] { return std::string("<distro>"); }},
    {"username", [] { return std::string("<username>"); }},
    {"uptime", [] { return std::string("<uptime>"); }},
    {"hostname", [] { return std::string("<hostname>"); }},
    {"kernelname", [] { return std::string("<kernelname>"); }},
    {"GPU", [] { return std::string("<GPU>"); }},
    {"shell", [] { return std::string("<shell>"); }},
    {"terminal", [] { return std::string("<terminal>"); }},
    {"memoryAll", [] { return std::string("<memoryAll>"); }},
    {"memoryUsed", [] { return std::string("<memoryUsed>"); }},
    {"wm", [] { return std::string("<wm>"); }},
    {"ip", [] { return std::string("<ip>"); }},
};

// `text` without its "ESC [ ... m" sequences.
std::string WithoutStyles(std::string_view text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      // Jumps to the closing "m", and the loop's increment then steps past it. If there is none,
      // find gives npos and the minimum picks the last character, so the rest of the text is
      // dropped and the loop ends.
      i = std::min(text.find('m', i), text.size() - 1);
      continue;
    }
    plain += text[i];
  }
  return plain;
}

// What the default layout shows with the default colours: eight rows, every format code
// known (no diagnostic), the labels padded to one column.
TEST_F(LayoutTest, DefaultLayoutShowsEightLabelledRows) {
  // The default layout uses colour names that must be known before it is interpreted, or `err`
  // would hold diagnostics.
  utils::colors = utils::parseColors(utils::defaultColorText);
  SetInfoGetters(kNamedGetters);
  InterpretLayout(defaultconfig);
  EXPECT_EQ(err, "");
  // The values start 12 characters after the margin: "uptime:" takes 7 and 5 blanks, "WM:" takes 3
  // and 9.
  EXPECT_EQ(WithoutStyles(out),
            "  glimmerpawh \xf0\x9f\x94\xa5\n"
            "  <username>@<hostname>\n"
            "  uptime:     <uptime>\n"
            "  shell:      <shell>\n"
            "  distro:     <distro>\n"
            "  terminal:   <terminal>\n"
            "  WM:         <wm>\n"
            "  memory:     <memoryUsed>/<memoryAll>\n");
}

// handleConfig against a private HOME.
class HandleConfigTest : public LayoutTest {
 protected:
  // The base set-up runs first, as it also resets the run state. Only .config is made, so each
  // test decides whether the glimmerpaw folder and its conf exist.
  void SetUp() override {
    LayoutTest::SetUp();
    ASSERT_EQ(mkdir((home_.path() + "/.config").c_str(), 0755), 0);
  }
  // The start-up queries, made once the test has laid out HOME.
  void handleConfig() {
    // The global function is called with a leading "::" below; without it the name would mean this
    // member, which would call itself without end.
    utils::Init();
    ::handleConfig();
  }
  std::string ConfPath() const { return home_.path() + "/.config/glimmerpaw/conf"; }

  // Declared before homeEnv_, whose initializer asks it for the path. Members are destroyed in
  // reverse, so HOME stops pointing at the directory before the directory object goes.
  TempDir home_;
  testsupport::ScopedEnv homeEnv_{"HOME", home_.path()};
  testsupport::ScopedEnv xdgEnv_{"XDG_CONFIG_HOME", std::nullopt};
};

TEST_F(HandleConfigTest, FreshAccountGetsTheDefaultLayoutFile) {
  handleConfig();
  EXPECT_EQ(home_.Read(".config/glimmerpaw/conf"), defaultconfig);
  // The calls come in the order the default layout asks for them. Its other keywords are not in
  // the fake table and so leave no entry here.
  EXPECT_EQ(probeCalls, (std::vector<std::string>{"username", "distro"}));  // the fakes know two
  EXPECT_NE(out.find("glimmerpawh"), std::string::npos);
}

TEST_F(HandleConfigTest, NoconfPrintsTheDefaultAndLeavesTheUsersFile) {
  ASSERT_EQ(mkdir((home_.path() + "/.config/glimmerpaw").c_str(), 0755), 0);
  home_.Write(".config/glimmerpaw/conf", "println * mine");
  // Must be set after SetUp, which resets the run state, and before handleConfig reads it.
  utils::Defaultconf = true;
  handleConfig();
  EXPECT_EQ(home_.Read(".config/glimmerpaw/conf"), "println * mine");
  EXPECT_EQ(out.find("mine"), std::string::npos);
  EXPECT_NE(out.find("glimmerpawh"), std::string::npos);
}

TEST_F(HandleConfigTest, EmptyFileStaysEmptyAndPrintsNothing) {
  ASSERT_EQ(mkdir((home_.path() + "/.config/glimmerpaw").c_str(), 0755), 0);
  home_.Write(".config/glimmerpaw/conf", "");
  // An empty conf is a layout with no lines, not a missing one: it is neither filled with the
  // default nor replaced by it in the output.
  handleConfig();
  EXPECT_EQ(out, "");
  EXPECT_EQ(home_.Read(".config/glimmerpaw/conf"), "");
}

TEST_F(HandleConfigTest, DirectoryAsLayoutGivesAnEmptyLayout) {
  ASSERT_EQ(mkdir((home_.path() + "/.config/glimmerpaw").c_str(), 0755), 0);
  // Something that exists under the layout's name but cannot be read as a file. The default is not
  // printed in its place, and the status check below shows that the directory was not replaced.
  ASSERT_EQ(mkdir(ConfPath().c_str(), 0755), 0);
  handleConfig();
  EXPECT_EQ(out, "");
  struct stat st;
  ASSERT_EQ(stat(ConfPath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

}  // namespace
