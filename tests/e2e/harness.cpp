/*
 * Runs a command in the sandbox against a prepared home and gathers what came of it. RunInSandbox
 * checks the Run, makes a folder for it, lets Builder lay out files and turn the Run into an
 * environment and a sandbox command line, then hands both to Capture. Listings of HOME from before
 * and after the command yield the created entries, and a log written by the fake tools yields the
 * calls. Setup problems become test failures rather than exceptions, and the Result keeps the
 * folder alive for later reads.
 */
#include "harness.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "capture.hpp"
#include "folder.hpp"
#include "userns.hpp"

namespace e2e {
namespace {

constexpr User kRoot{0, 0};

// Exit status with which the sandbox reports that it could not set the run up.
constexpr int kSandboxSetupFailed = 125;
constexpr int kSandboxUnavailable = 77;

// The search resumes behind the inserted text, so a replacement that itself contains `from` is not
// replaced again. `from` must not be empty, or the loop would not end.
std::string Replace(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Problems in the Run itself, found before anything is made.
std::string CheckRun(const Run& run) {
  for (const auto& [path, file] : run.files) {
    if (path.empty() || path[0] != '/') return "fixture path not absolute: \"" + path + "\"";
    // A path may have one role only: SandboxCommand keys its steps by path, so a second role would
    // silently overwrite the first.
    if (run.dirs.contains(path) || run.missing.contains(path)) {
      return path + " is given as a file and as a folder or missing (use Run::Missing)";
    }
  }
  for (const std::string& path : run.dirs) {
    if (path.empty() || path[0] != '/') return "folder path not absolute: \"" + path + "\"";
    if (run.missing.contains(path)) return path + " is given as a folder and as missing";
  }
  for (const std::string& path : run.missing) {
    if (path.empty() || path[0] != '/') return "missing path not absolute: \"" + path + "\"";
  }
  // Keeps home entries inside HOME. The test for ".." is on the plain text, so a name such as
  // "a..b" is refused too.
  auto relative = [](const std::string& path) {
    return !path.empty() && path[0] != '/' && path.find("..") == std::string::npos;
  };
  for (const auto& [path, file] : run.homeFiles) {
    if (!relative(path)) return "home file must be relative to HOME: \"" + path + "\"";
  }
  for (const std::string& path : run.homeDirs) {
    if (!relative(path)) return "home folder must be relative to HOME: \"" + path + "\"";
  }
  for (const auto& [name, body] : run.tools) {
    if (name.empty() || name.find('/') != std::string::npos) return "bad tool name: " + name;
  }
  return {};
}

// Absolute paths of one run, all at or below `root`, the folder that RunFolder made.
struct Layout {
  std::string root, home, tools, fixtures, cwd, calls, input;
};

// Turns a checked Run into files on disk and a command line. Make has to succeed before the result
// of SandboxCommand is used, since that names the fixtures Make wrote.
class Builder {
 public:
  Builder(const Run& run, const Layout& layout) : run_(run), at_(layout) {}

  // With root /tmp/r, "@TOOLS@/sh" becomes "/tmp/r/tools/sh".
  std::string Expand(const std::string& text) const {
    return Replace(Replace(text, "@HOME@", at_.home), "@TOOLS@", at_.tools);
  }

  // Makes HOME, the tools, the fixtures and the input. Returns what went wrong, or empty.
  std::string Make() const {
    User owner = run_.user.value_or(kRoot);
    for (const auto& [path, who] : {std::pair{at_.home, owner}, std::pair{at_.cwd, owner},
                                    std::pair{at_.tools, kRoot}, std::pair{at_.fixtures, kRoot}}) {
      if (std::string problem = MakeFolders(path, who); !problem.empty()) return problem;
    }
    // From here on the first problem is kept and makes the later steps do nothing. The log is
    // writable by everyone because the tools append to it under the run's user.
    std::string problem = WriteFile(at_.calls, File("", 0666), owner);
    for (const std::string& dir : run_.homeDirs) {
      if (problem.empty()) problem = MakeFolders(at_.home + "/" + dir, owner);
    }
    for (const auto& [relative, file] : run_.homeFiles) {
      std::string path = at_.home + "/" + relative;
      // The parent is made first and belongs to the user: "a/b/c" makes home/a and home/a/b, then
      // writes c. Unlike fixtures, home files are written without expanding placeholders.
      if (problem.empty()) problem = MakeFolders(path.substr(0, path.rfind('/')), owner);
      if (problem.empty()) problem = WriteFile(path, file, owner);
    }
    // The arguments are added with a leading space only if there are some: a tool x logs "x" for a
    // bare call and "x -s" for a call with -s.
    for (const auto& [name, body] : run_.tools) {
      // Each call is logged before the body runs, so a body that exits early still counts.
      std::string script = "#!/bin/sh\nprintf '%s\\n' \"" + name + "${*:+ $*}\" >> '" +
                           at_.calls + "'\n" + body + "\n";
      if (problem.empty()) problem = WriteFile(at_.tools + "/" + name, File(script, 0755), kRoot);
    }
    // Files are numbered first, then folders: two files and one folder get 0, 1 and 2.
    // SandboxCommand counts the same way, so a change of order here must be made there as well.
    int index = 0;
    for (const auto& [path, file] : run_.files) {
      File expanded(Expand(file.contents), file.mode);
      if (problem.empty()) problem = WriteFile(FixturePath(index++), expanded, kRoot);
    }
    for (std::size_t i = 0; i < run_.dirs.size(); ++i) {
      if (problem.empty()) problem = MakeFolders(FixturePath(index++), kRoot);
    }
    if (problem.empty() && run_.input) problem = WriteFile(at_.input, File(*run_.input), owner);
    return problem;
  }

  // The environment of the run as NAME=value texts, or a problem.
  std::string Environment(std::vector<std::string>& into) const {
    // Later steps win: run_.env can replace these defaults, and a name that is also in run_.unset
    // ends up absent.
    std::map<std::string, std::string> env = {{"PATH", at_.tools + ":/usr/bin:/bin"},
                                              {"HOME", at_.home},
                                              {"DISPLAY", std::string(kDisplay)}};
    for (const auto& [name, value] : run_.env) env[name] = Expand(value);
    for (const std::string& name : run_.unset) env.erase(name);
    if (!run_.user) {
      auto home = env.find("HOME");
      // The added "/" keeps a sibling such as "<root>/home2" from passing as a folder inside HOME.
      // An unset HOME is refused as well.
      bool own = home != env.end() &&
                 (home->second == at_.home || home->second.starts_with(at_.home + "/"));
      if (!own) {
        return "as root, HOME must be the run's own folder (\"@HOME@\"); a test of an absent "
               "or other HOME must set Run::user (e.g. e2e::kNobody)";
      }
    }
    for (const auto& [name, value] : env) into.push_back(name + "=" + value);
    return {};
  }

  std::vector<std::string> SandboxCommand(const std::vector<std::string>& command) const {
    char umask[8];
    // The mask leaves at most three octal digits, so 022 is passed as "022" and fits the buffer.
    std::snprintf(umask, sizeof umask, "%03o", static_cast<unsigned>(run_.umask & 0777));
    std::vector<std::string> argv = {GLIMMERPAW_SANDBOX, "--umask", umask};
    if (run_.user) {
      argv.insert(argv.end(), {"--uid", std::to_string(run_.user->uid), "--gid",
                               std::to_string(run_.user->gid)});
    }
    if (run_.isolateNetwork) argv.push_back("--netns");
    argv.insert(argv.end(), {"--hostname", run_.hostname});
    // In path order, so that a folder is laid down before what is laid inside it.
    std::map<std::string, std::vector<std::string>> steps;
    int index = 0;
    // The index follows the order of the Run's own containers, as in Make. Sorting in `steps`
    // can't mix fixtures up, because each step already carries its fixture's path.
    for (const auto& [path, file] : run_.files) steps[path] = {"--bind", FixturePath(index++), path};
    for (const std::string& path : run_.dirs) steps[path] = {"--bind", FixturePath(index++), path};
    for (const std::string& path : run_.missing) steps[path] = {"--hide", path};
    for (const auto& [path, step] : steps) argv.insert(argv.end(), step.begin(), step.end());
    if (!run_.homeSizeLimit.empty()) {
      argv.insert(argv.end(), {"--tmpfs-size", run_.homeSizeLimit, "--shadow", at_.home});
    }
    argv.insert(argv.end(), {"--chdir", at_.cwd, "--"});
    // Placeholders work in the command too, so a test can pass "@HOME@/x" as an argument without
    // knowing the folder's name.
    for (const std::string& word : command) argv.push_back(Expand(word));
    return argv;
  }

 private:
  // Fixtures are stored flat under a number, so their target paths need no matching folders here.
  std::string FixturePath(int index) const {
    return at_.fixtures + "/" + std::to_string(index);
  }

  // References, not copies: the Run and the Layout must outlive the Builder.
  const Run& run_;
  const Layout& at_;
};

// A final line without "\n" counts, but a closing "\n" adds no empty line: "a\nb" and "a\nb\n"
// both give two lines, and an empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Control bytes other than "\n" made visible, so escape sequences don't garble a report.
void Show(std::ostream& stream, const std::string& text) {
  // As unsigned char, bytes from 0x80 up pass the range test, so UTF-8 text stays readable; ESC is
  // shown as \x1b.
  for (unsigned char c : text) {
    if (c == '\n' || (c >= 0x20 && c != 0x7f)) {
      stream << static_cast<char>(c);
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02x", c);
      stream << code;
    }
  }
}

}  // namespace

// Taking the path out of the other sets means the last call wins and CheckRun finds no conflict.
Run& Run::Missing(const std::string& path) {
  files.erase(path);
  dirs.erase(path);
  missing.insert(path);
  return *this;
}

Run& Run::Directory(const std::string& path) {
  files.erase(path);
  missing.erase(path);
  dirs.insert(path);
  return *this;
}

// Works after the run has ended, for as long as a copy of the Result still holds the folder.
std::optional<std::string> Result::ReadHome(const std::string& relative) const {
  return ReadFile(home + "/" + relative);
}

std::optional<Entry> Result::StatHome(const std::string& relative) const {
  struct stat info {};
  // lstat() describes a link itself, so a dangling link is still reported, as Kind::Link.
  if (::lstat((home + "/" + relative).c_str(), &info) != 0) return std::nullopt;
  Entry entry;
  entry.kind = S_ISREG(info.st_mode)   ? Entry::Kind::File
               : S_ISDIR(info.st_mode) ? Entry::Kind::Directory
               : S_ISLNK(info.st_mode) ? Entry::Kind::Link
                                       : Entry::Kind::Other;
  // Drops the file type but keeps set-user-ID, set-group-ID and sticky beside the permissions.
  entry.mode = info.st_mode & 07777;
  entry.uid = info.st_uid;
  return entry;
}

std::ostream& operator<<(std::ostream& stream, const Result& result) {
  stream << "\nexit status " << result.status;
  if (result.signal != 0) stream << ", killed by signal " << result.signal;
  if (result.timedOut) stream << ", timed out";
  if (!result.merged.empty()) {
    stream << "\n--- merged output ---\n";
    Show(stream, result.merged);
  }
  stream << "\n--- standard output ---\n";
  Show(stream, result.out);
  stream << "\n--- standard error ---\n";
  Show(stream, result.err);
  return stream << "\n---\n";
}

// GoogleTest finds this by its name and argument type and uses it to print a Result in failure
// messages.
void PrintTo(const Result& result, std::ostream* stream) { *stream << result; }

// ADD_FAILURE doesn't stop the test, so after a setup problem the caller gets a Result with its
// remaining fields at their defaults.
Result RunInSandbox(const Run& run, const std::vector<std::string>& command) {
  Result result;
  if (std::string problem = CheckRun(run); !problem.empty()) {
    ADD_FAILURE() << "bad e2e::Run: " << problem;
    return result;
  }
  // Shared by all copies of the Result; the files go when the last one does.
  result.folder = std::make_shared<RunFolder>();
  const std::string& root = result.folder->path();
  if (root.empty()) {
    ADD_FAILURE() << "could not make a temporary folder for the run";
    return result;
  }
  Layout layout{root,          root + "/home",  root + "/tools", root + "/fixtures",
                root + "/cwd", root + "/calls", root + "/input"};
  result.home = layout.home;
  Builder builder(run, layout);
  std::vector<std::string> env;
  std::string problem = builder.Make();
  if (problem.empty()) problem = builder.Environment(env);
  if (!problem.empty()) {
    ADD_FAILURE() << "setting up the run: " << problem;
    return result;
  }
  // Taken after Make, so that what the Run itself put into HOME doesn't count as created.
  std::set<std::string> before = ListTree(layout.home);
  Captured captured = Capture(builder.SandboxCommand(command), env,
                              run.input ? layout.input : "/dev/null", run.mergeOutput, run.timeout);
  if (!captured.problem.empty()) ADD_FAILURE() << "running the sandbox: " << captured.problem;
  (run.mergeOutput ? result.merged : result.out) = std::move(captured.out);
  result.err = std::move(captured.err);
  result.status = captured.status;
  result.signal = captured.signal;
  result.timedOut = captured.timedOut;
  // With merged output, the sandbox's own messages are in `merged` and `err` is not the place to
  // look.
  const std::string& errors = run.mergeOutput ? result.merged : result.err;
  // The status alone proves nothing, as the command might exit with 125 or 77 itself; the message
  // prefix has to be there too.
  if ((result.status == kSandboxSetupFailed || result.status == kSandboxUnavailable) &&
      errors.find("glimmerpaw-sandbox: ") != std::string::npos) {
    ADD_FAILURE() << "the sandbox could not set the run up:" << result;
  }
  std::set<std::string> after = ListTree(layout.home);
  // Needs sorted input, which std::set gives. With "a/" before and "a/", "a/b" after, the result
  // is "a/b". Changed or deleted files don't show up here.
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                      std::back_inserter(result.created));
  // A log that can't be read counts as no calls.
  result.calls = Lines(ReadFile(layout.calls).value_or(""));
  return result;
}

Result RunGlimmerpaw(const Run& run) {
  std::vector<std::string> command = {GLIMMERPAW_PROGRAM};
  command.insert(command.end(), run.args.begin(), run.args.end());
  return RunInSandbox(run, command);
}

const std::string& SandboxUnavailableReason() {
  // A static local, so the probe runs once per test process and later calls reuse its answer.
  static const std::string reason = [] {
    Captured probe = Capture({GLIMMERPAW_SANDBOX, "--", "/bin/true"}, {}, "/dev/null", false,
                             std::chrono::seconds(10));
    // Only this status means the tests should be skipped. Any other outcome gives an empty reason,
    // so the tests run and a broken sandbox shows up as failures.
    if (probe.status != kSandboxUnavailable) return std::string();
    std::string why = probe.err;
    while (!why.empty() && why.back() == '\n') why.pop_back();
    return "the e2e sandbox can't run here (" + why + ")";
  }();
  return reason;
}

std::string UserUnavailableReason(const Run& run) {
  // A run without a user goes as root and needs no mapping check.
  if (!run.user || IdsMapped(run.user->uid, run.user->gid)) return {};
  return "user " + std::to_string(run.user->uid) +
         " does not exist in the tests' user namespace: give the user who runs them "
         "subordinate ids in /etc/subuid and /etc/subgid and install newuidmap (uidmap)";
}

void SandboxTest::SetUp() {
  // A skip in SetUp keeps the test body from running. A derived fixture with its own SetUp has to
  // call this one to keep that.
  if (const std::string& reason = SandboxUnavailableReason(); !reason.empty()) {
    GTEST_SKIP() << reason;
  }
}

}  // namespace e2e
