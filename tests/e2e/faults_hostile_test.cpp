// Hostile inputs, as an attacker would arrange them: files larger than memory or without end
// in the place of the configuration, text made only of separators, tools printing without
// end, a FIFO over /proc/meminfo, runs killed in their first milliseconds, file-size limits,
// a logo row of a hundred kilobytes, control sequences from every outside source, and logos
// that are pipes. Each run ends promptly, within its memory bound, and leaves nothing behind.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "faults.hpp"

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr const char* kConf = faults::kLayoutFile;
constexpr const char* kColors = faults::kColorFile;

// The most the program may hold at its peak on any of these inputs, in KiB.
constexpr long kPeakBoundKiB = 16 * 1024;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

class HostileTest : public e2e::SandboxTest {};

// --- Files and tools that would exhaust memory or never end ------------------------------

struct FloodCase {
  const char* name;
  const char* arrange;  // shell commands run in HOME before the program
  std::vector<std::string> args;
  std::string layout;
  std::map<std::string, std::string> tools;
  std::size_t toolValues = 0;  // lines showing a tool's megabyte of output
};

void PrintTo(const FloodCase& c, std::ostream* stream) { *stream << c.name; }

// A file arranged in HOME, the layout printing one segment.
FloodCase FileFlood(const char* name, const char* arrange, std::string args) {
  return {name, arrange, {std::move(args)}, "println red hi", {}};
}

// Fake tools, the layout asking for their values.
FloodCase ToolFlood(const char* name, std::string layout, std::map<std::string, std::string> tools,
                    std::size_t toolValues = 0) {
  return {name, "true", {"--noascii"}, std::move(layout), std::move(tools), toolValues};
}

class FloodTest : public HostileTest, public ::testing::WithParamInterface<FloodCase> {};

// The program's own peak (with the tools it waited for) and wall time go to HOME/.peak, once
// `arrange` has made the fixtures: their making is not timed.
std::string Measured(const std::string& arrange) {
  return "cd \"$HOME\" && " + arrange + " && exec '" GLIMMERPAW_PEAK "' \"$HOME/.peak\" \"$0\" \"$@\"";
}

// What Measured wrote: the peak in KiB and the run's own time.
struct Measurement {
  long peakKiB = -1;
  std::chrono::milliseconds elapsed{-1};
};

std::optional<Measurement> ReadMeasurement(const e2e::Result& result) {
  std::optional<std::string> text = result.ReadHome(".peak");
  if (!text) return std::nullopt;
  Measurement m;
  long long ms = -1;
  if (std::sscanf(text->c_str(), "%ld %lld", &m.peakKiB, &ms) != 2) return std::nullopt;
  m.elapsed = std::chrono::milliseconds(ms);
  return m;
}

TEST_P(FloodTest, EndsPromptlyWithinItsMemoryBound) {
  const FloodCase& c = GetParam();
  e2e::Run run = faults::ConfiguredRun(c.layout);
  run.args = c.args;
  for (const auto& [name, body] : c.tools) run.tools[name] = body;
  faults::Timed timed = faults::TimedShell(run, Measured(c.arrange));
  const e2e::Result& result = timed.result;
  EXPECT_EQ(result.status, 0) << result.err;
  std::optional<Measurement> measured = ReadMeasurement(result);
  ASSERT_TRUE(measured.has_value()) << result;
  EXPECT_LT(measured->elapsed, faults::kPromptly);
  // Every line is at most a megabyte of text and its capped padding.
  std::size_t lines = static_cast<std::size_t>(std::count(result.out.begin(), result.out.end(), '\n'));
  EXPECT_LE(result.out.size(), (2 + c.toolValues) * kMiB + (lines + 1) * 4200) << lines << " lines";
  long kib = measured->peakKiB;
  RecordProperty("peak_kib", std::to_string(kib));
  // Under the sanitizers their own shadow memory dwarfs the program's: there the run is held to
  // its time and output only, and the bound is checked by every other build.
  if (!kSanitized) {
    EXPECT_LE(kib, kPeakBoundKiB);
  }
}

// Fifty megabytes of line feeds, made on the spot.
constexpr const char* kFiftyMegabytesOfLineFeeds = "head -c 52428800 /dev/zero | tr '\\0' '\\n'";

INSTANTIATE_TEST_SUITE_P(
    Cases, FloodTest,
    ::testing::Values(
        FileFlood("SparseTerabyteLayout", "truncate -s 1T .config/glimmerpaw/conf", "--noascii"),
        FileFlood("SparseTerabyteColors", "truncate -s 1T .config/glimmerpaw/colors", "--noascii"),
        FileFlood("SparseTerabyteLogo", "truncate -s 1T logo", "--ascii=@HOME@/logo"),
        // Regular, of size 0 in its status, and endless.
        FileFlood("LayoutLinkedToPagemap", "ln -sf /proc/self/pagemap .config/glimmerpaw/conf",
                  "--noascii"),
        FileFlood("LogoLinkedToPagemap", "ln -s /proc/self/pagemap logo", "--ascii=@HOME@/logo"),
        FileFlood("LineFeedLayout",
                  "head -c 52428800 /dev/zero | tr '\\0' '\\n' > .config/glimmerpaw/conf",
                  "--noascii"),
        FileFlood("LineFeedColors",
                  "head -c 52428800 /dev/zero | tr '\\0' '\\n' > .config/glimmerpaw/colors",
                  "--noascii"),
        FileFlood("LineFeedLogo", "head -c 52428800 /dev/zero | tr '\\0' '\\n' > logo",
                  "--ascii=@HOME@/logo"),
        // A colour per line, every name a new one: the table must not cost a node per name.
        FileFlood("ManyColorNames", "seq 1 300000 | head -c 1048576 > .config/glimmerpaw/colors",
                  "--noascii"),
        FileFlood("BlankLayout", "head -c 52428800 /dev/zero | tr '\\0' ' ' > .config/glimmerpaw/conf",
                  "--noascii"),
        FileFlood("SeparatorFormat",
                  "{ printf 'println '; head -c 4000000 /dev/zero | tr '\\0' '|'; printf ' hi\\n'; } "
                  "> .config/glimmerpaw/conf",
                  "--noascii"),
        // ID_LIKE is cut into words to find a logo: a million of them, nearly all empty.
        FileFlood("BlankIdLikeInOsRelease",
                  "{ printf 'ID=nosuch\\nID_LIKE=x'; head -c 1000000 /dev/zero | tr '\\0' ' '; echo y; } > osr "
                  "&& mount --bind osr /etc/os-release",
                  "--nouwu"),
        ToolFlood("ToolsPrintingEmptyLines",
                  "infoln red GPU\ninfoln red username\ninfoln red wm",
                  {{"lspci", "exec yes ''"}, {"whoami", "exec yes ''"}, {"wmctrl", "exec yes ''"}}),
        ToolFlood("ToolsPrintingBlanks",
                  "infoln red GPU\ninfoln red username\ninfoln red wm",
                  {{"lspci", "exec yes ' '"}, {"whoami", "exec yes ' '"}, {"wmctrl", "exec yes ' '"}}),
        // Nine values of a megabyte each, eight tools in flight holding theirs at once.
        ToolFlood("NineToolsPrintingLetters",
                  "infoln red|nouwu username\ninfoln red|nouwu wm\ninfoln red|nouwu username\n"
                  "infoln red|nouwu wm\ninfoln red|nouwu username\ninfoln red|nouwu wm\n"
                  "infoln red|nouwu username\ninfoln red|nouwu wm\ninfoln red|nouwu username",
                  {{"whoami", "yes o | tr -d '\\n'"},
                   {"wmctrl", "printf 'Name: '; yes o | tr -d '\\n'"}}, 9),
        ToolFlood("LspciPrintingAdaptersWithoutEnd", "infoln red GPU",
                  {{"lspci", "exec yes '00:02.0 VGA compatible controller: A (rev 1)'"}})),
    [](const auto& info) { return std::string(info.param.name); });

// All three files at once, made of line feeds, under an address-space limit that any copy per
// line would break through. The sanitizers reserve more address space than any such limit, so
// their builds have no such test.
#if !defined(__SANITIZE_ADDRESS__)
TEST_F(HostileTest, LineFeedFloodsRunUnderAnAddressSpaceLimit) {
  e2e::Run run = faults::ConfiguredRun("");
  run.args = {"--ascii=@HOME@/logo"};
  std::string script = Measured(std::string(kFiftyMegabytesOfLineFeeds) +
                                " > logo && cp logo .config/glimmerpaw/conf && cp logo "
                                ".config/glimmerpaw/colors && ulimit -v 65536");
  faults::Timed timed = faults::TimedShell(run, script);
  EXPECT_EQ(timed.result.status, 0) << timed.result.err;
  std::optional<Measurement> measured = ReadMeasurement(timed.result);
  ASSERT_TRUE(measured.has_value()) << timed.result;
  EXPECT_LT(measured->elapsed, faults::kPromptly);
  // The first megabyte of the logo: 1,048,576 line feeds, so one more line, each a cell of 2.
  EXPECT_EQ(timed.result.out.size(), (kMiB + 1) * 3);
}
#endif

// --- /proc/meminfo as a FIFO -------------------------------------------------------------

TEST_F(HostileTest, MeminfoAsAFifoWithoutWriterReadsAsEmptyAtOnce) {
  e2e::Run run = faults::ConfiguredRun("infoln red|nouwu memoryAll\ninfoln red|nouwu memoryUsed");
  run.files.erase("/proc/meminfo");
  faults::Timed timed = faults::TimedShell(
      run, "mkfifo \"$HOME/fifo\" && mount --bind \"$HOME/fifo\" /proc/meminfo && "
           "test -p /proc/meminfo && exec \"$0\" \"$@\"");
  EXPECT_EQ(timed.result.status, 0) << timed.result;
  EXPECT_LT(timed.elapsed, faults::kPromptly);
  EXPECT_EQ(timed.result.out, faults::NoLogoLine(faults::kUserRed, "0MiB") +
                                  faults::NoLogoLine(faults::kUserRed, "0MiB"));
}

// A FIFO whose writer never writes (the program itself holds its write end, so it can't
// go away), read for five lines: the wait runs out once, and the other reads take what is
// there at once instead of waiting their own 3 s.
TEST_F(HostileTest, ASystemFileAsAFifoWithASilentWriterCostsOneWaitPerRun) {
  struct Case {
    const char* path;
    const char* keyword;
    const char* value;
  };
  const Case cases[] = {{"/proc/meminfo", "memoryAll", "0MiB"}, {"/etc/os-release", "distro", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string layout;
    for (int i = 0; i < 5; ++i) layout += std::string("infoln red|nouwu ") + c.keyword + "\n";
    e2e::Run run = faults::ConfiguredRun(layout);
    run.files.erase(c.path);
    faults::Timed timed = faults::TimedShell(
        run, std::string("mkfifo \"$HOME/fifo\" && mount --bind \"$HOME/fifo\" ") + c.path +
                 " && exec 3<>" + c.path + " && exec \"$0\" \"$@\"");
    EXPECT_EQ(timed.result.status, 0) << timed.result;
    EXPECT_GE(timed.elapsed, faults::kToolLimit);
    EXPECT_LT(timed.elapsed, 2 * faults::kToolLimit);
    std::string expected;
    for (int i = 0; i < 5; ++i) expected += faults::NoLogoLine(faults::kUserRed, c.value);
    EXPECT_EQ(timed.result.out, expected);
  }
}

// --- Kills in the first milliseconds -------------------------------------------------------

// Fresh accounts, each run stopped by a signal a few milliseconds in, at random: after every
// run the configuration folder holds at most the two files, each complete, and nothing else.
TEST_F(HostileTest, RunsKilledInTheirFirstMillisecondsLeaveNothingPartial) {
  e2e::Run run;
  run.args = {"--noascii"};
  run.timeout = std::chrono::milliseconds(180000);
  const faults::ConfigFiles& fresh = faults::FreshFiles(run.args);
  ASSERT_TRUE(fresh.layout && fresh.colors);
  run.homeFiles["ref/conf"] = *fresh.layout;
  run.homeFiles["ref/colors"] = *fresh.colors;
  const char* script = R"sh(exec bash -c '
    program=$0; cd "$HOME"; signals=(TERM INT HUP QUIT KILL); killed=0
    for i in $(seq 300); do
      rm -rf .config
      "$program" "$@" > /dev/null 2>&1 & pid=$!
      sleep "0.0$(printf %02d $((RANDOM % 10)))"
      kill -s "${signals[i % 5]}" "$pid" 2>/dev/null
      wait "$pid"; status=$?
      [ "$status" -gt 128 ] && killed=$((killed + 1))
      for entry in .config/glimmerpaw/* .config/glimmerpaw/.[!.]*; do
        [ -e "$entry" ] || continue
        name=${entry##*/}
        case $name in
          conf|colors) cmp -s "$entry" "ref/$name" || echo "partial $name after $i";;
          *) echo "leftover $name after $i";;
        esac
      done
    done
    echo "$killed" > killed' "$0" "$@")sh";
  faults::Timed timed = faults::TimedShell(run, script);
  EXPECT_EQ(timed.result.status, 0) << timed.result.err;
  EXPECT_EQ(timed.result.out, "");
  std::optional<std::string> count = timed.result.ReadHome("killed");
  ASSERT_TRUE(count.has_value()) << timed.result.err;
  int killed = std::stoi(*count);
  // Without runs stopped in the middle the test would show nothing.
  EXPECT_GT(killed, 30) << "too few runs were stopped before their end";
  RecordProperty("killed_runs", std::to_string(killed));
}

// --- File-size limits -------------------------------------------------------------------

// No byte may be written: the configuration files can't be created, and are not, half or
// empty; the banner still comes.
TEST_F(HostileTest, NoFileSizeAtAllCreatesNothingAndTheRunGoesOn) {
  e2e::Run run;
  run.args = {"--noascii"};
  faults::Timed timed = faults::TimedShell(run, "ulimit -f 0 && exec \"$0\" \"$@\"");
  EXPECT_EQ(timed.result.status, 0) << timed.result;
  EXPECT_EQ(timed.result.signal, 0);
  EXPECT_EQ(timed.result.out, faults::kEmptyBanner);
  EXPECT_THAT(timed.result.created,
              ::testing::ElementsAre(".config/", ".config/glimmerpaw/"));
}

// A kilobyte at most per file, the banner written to a file: the banner is cut, the status 0.
TEST_F(HostileTest, AKilobyteLimitCutsTheBannerFileAndTheRunEndsNormally) {
  e2e::Run run;
  run.args = {"--ascii=@HOME@/logo"};
  run.homeFiles["logo"] = std::string(3000, 'L');
  const faults::ConfigFiles& fresh = faults::FreshFiles({});
  faults::Timed timed = faults::TimedShell(
      run, "exec bash -c 'ulimit -f 1; \"$0\" \"$@\" > \"$HOME/banner\"; echo \"status=$?\" >&2' \"$0\" \"$@\"");
  EXPECT_EQ(timed.result.err, "status=0\n");
  std::optional<std::string> banner = timed.result.ReadHome("banner");
  ASSERT_TRUE(banner.has_value());
  EXPECT_EQ(banner->size(), 1024u);
  for (const char* file : {kConf, kColors}) {
    std::optional<std::string> made = timed.result.ReadHome(file);
    if (!made) continue;  // too large for the limit: not made at all
    EXPECT_EQ(made, std::string(file) == kConf ? fresh.layout : fresh.colors) << file;
  }
  for (const std::string& entry : timed.result.created) {
    EXPECT_THAT(entry, ::testing::Not(HasSubstr("/."))) << "a temporary was left";
  }
}

// --- A wide logo row -----------------------------------------------------------------------

// A row of 10,000 columns and a layout of 1,000 lines: the row is written whole once; every
// other cell is padded with at most 4,096 blanks.
TEST_F(HostileTest, LogoPaddingIsCappedPerCell) {
  e2e::Run run = faults::ConfiguredRun("");
  std::string layout;
  for (int i = 0; i < 1000; ++i) layout += "println red|nouwu hi\n";
  run.homeFiles[kConf] = layout;
  run.homeFiles["logo"] = std::string(10000, 'W');
  run.args = {"--ascii=@HOME@/logo"};
  e2e::Result result = e2e::RunGlimmerpaw(run);
  EXPECT_EQ(result.status, 0) << result.err;
  std::string segment = std::string(faults::kUserRed) + "hi" + std::string(faults::kReset);
  std::string expected = std::string(10000, 'W') + "  " + segment + "\n";
  for (int i = 1; i < 1000; ++i) expected += std::string(4096, ' ') + segment + "\n";
  ASSERT_EQ(result.out.size(), expected.size());
  EXPECT_TRUE(result.out == expected);
}

// A megabyte of logo: one row of 4,094 bytes, then line feeds. Each of its million rows would
// be padded to the row's width; the run pads with 16 MiB in all, so the banner, written to a
// file, is the logo, its line ends and that budget.
TEST_F(HostileTest, ALogoOfOneWideRowAndLineFeedsWritesInProportionToItself) {
  e2e::Run run = faults::ConfiguredRun("println red|nouwu hi");
  std::string logo(4094, 'W');
  logo.resize(kMiB, '\n');
  run.homeFiles["logo"] = logo;
  run.args = {"--ascii=@HOME@/logo"};
  faults::Timed timed = faults::TimedShell(run, "exec \"$0\" \"$@\" > \"$HOME/banner\"");
  EXPECT_EQ(timed.result.status, 0) << timed.result;
  EXPECT_LT(timed.elapsed, faults::kPromptly);
  std::optional<std::string> banner = timed.result.ReadHome("banner");
  ASSERT_TRUE(banner.has_value());
  std::string segment = std::string(faults::kUserRed) + "hi" + std::string(faults::kReset);
  EXPECT_EQ(banner->size(), logo.size() + 1 + segment.size() + (std::size_t{16} << 20));
  EXPECT_TRUE(banner->starts_with(logo.substr(0, 4094) + "  " + segment + "\n" + std::string(4096, ' ')));
}

// --- Control sequences from outside ------------------------------------------------------

// In 16-colour mode, segments without a colour are written back to back: a value ending in a
// lone 0xC2 and one starting with 0x9B would make U+009B (CSI) together, and a raw 0x9B is
// CSI itself to a terminal reading 8-bit controls. Under --nouwu too, each invalid byte is
// shown as U+FFFD and no control reaches the terminal.
TEST_F(HostileTest, NoTwoOutsideValuesJoinIntoAControl) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const Case cases[] = {{"16-colour", {"--16color", "--noascii"}},
                        {"16-colour, --nouwu", {"--16color", "--noascii", "--nouwu"}},
                        {"--nouwu", {"--noascii", "--nouwu"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::Run run = faults::ConfiguredRun("info nouwu hostname\ninfo nouwu terminal\ninfoln nouwu wm");
    run.args = c.args;
    run.hostname = "host\xc2";
    run.env["TERM_PROGRAM"] = "\x9b" "2Jterm\xc2";
    run.tools["wmctrl"] = "printf 'Name: \\233\\0612J\\n'";
    e2e::Result result = e2e::RunGlimmerpaw(run);
    EXPECT_EQ(result.status, 0) << result;
    const std::string r = "\xef\xbf\xbd";
    if (c.args[0] == "--16color") {
      EXPECT_EQ(result.out, "  host" + r + r + "2Jterm" + r + r + "12J\n");
    } else {
      EXPECT_EQ(result.out, "  host" + r + std::string(faults::kReset) + r + "2Jterm" + r +
                                std::string(faults::kReset) + r + "12J" + std::string(faults::kReset) + "\n");
    }
  }
}

TEST_F(HostileTest, OutsideTextLosesItsControlCharactersAndTheUsersOwnTextKeepsThem) {
  e2e::Run run = faults::ConfiguredRun(
      "infoln red|nouwu wm\ninfoln red|nouwu hostname\ninfoln red|nouwu username\n"
      "infoln red|nouwu GPU\ninfoln red|nouwu terminal\ninfoln red|nouwu distro\n"
      "infoln red|nouwu shell\nprintln red|nouwu \x1b]0;mine\x07");
  // A title, a clipboard write, a window report request and a C1 CSI.
  const std::string printf = "printf 'Name: \\033]0;pwned\\007x\\033]52;c;ZQ==\\007y\\033[21tz\\302\\233\\n'";
  run.tools["wmctrl"] = printf;
  // The host name reaches the banner from the kernel, which takes any bytes for it.
  run.hostname = "Name: \x1b]0;pwned\x07x\x1b]52;c;ZQ==\x07y\x1b[21tz\xc2\x9b\n";
  run.tools["whoami"] = printf;
  run.tools["lspci"] = "printf '00:02.0 VGA compatible controller: \\033]0;t\\007G (rev 1)\\n'";
  run.tools["sh\x1b]0;t\x07"] = "echo 'sh 5.2'";
  run.env["SHELL"] = "@TOOLS@/sh\x1b]0;t\x07";
  run.env["TERM_PROGRAM"] = "\x1b]52;c;ZQ==\x07term";
  run.files["/etc/os-release"] = "ID=arch\nPRETTY_NAME=\"\x1b[21tArch\x1b]0;t\x07\"\n";
  e2e::Result result = e2e::RunGlimmerpaw(run);
  EXPECT_EQ(result.status, 0) << result;
  auto line = [](std::string_view text) { return faults::NoLogoLine(faults::kUserRed, text); };
  std::string tool = "Name: ]0;pwnedx]52;c;ZQ==y[21tz";
  EXPECT_EQ(result.out, line("]0;pwnedx]52;c;ZQ==y[21tz") + line(tool) + line(tool) +
                            line("]0;tG") + line("]52;c;ZQ==term") + line("[21tArch]0;t") +
                            line("sh]0;t 5.2") + line("\x1b]0;mine\x07"));
}

// --- Logos that are pipes ----------------------------------------------------------------

TEST_F(HostileTest, ALogoFromAProcessSubstitutionOrAPipedStandardInputIsShown) {
  for (const char* script :
       {"exec bash -c '\"$0\" --ascii=<(printf \"A\\nB\\n\") \"$@\"' \"$0\" \"$@\"",
        "printf 'A\\nB\\n' | \"$0\" --ascii=/dev/stdin \"$@\""}) {
    SCOPED_TRACE(script);
    e2e::Run run = faults::ConfiguredRun("println red hi");
    run.args.clear();
    faults::Timed timed = faults::TimedShell(run, script);
    EXPECT_EQ(timed.result.status, 0) << timed.result;
    EXPECT_LT(timed.elapsed, faults::kPromptly);
    EXPECT_EQ(timed.result.out, "A  " + std::string(faults::kUserRed) + "hi" +
                                    std::string(faults::kReset) + "\nB  \n   \n");
  }
}

}  // namespace
