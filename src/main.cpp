#include "main.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "data/data.hpp"
#include "sys/controls.hpp"
#include "sys/fs.hpp"
#include "sys/output.hpp"
#include "sys/process.hpp"
#include "sys/runend.hpp"
#include "sys/signals.hpp"
#include "sys/text.hpp"
#include "utils/args.hpp"
#include "utils/colors.hpp"
#include "utils/configfolder.hpp"
#include "utils/logo.hpp"
#include "utils/segments.hpp"

namespace {

std::string DistroGetter() {
  return utils::Asciiforced ? utils::Forceddistro : data::GetDistro();
}
std::string UptimeGetter() {
  std::int64_t no = sys::ParseInt64(data::GetUptime());
  return data::FormatTime(no);
}
std::string ShellGetter() { return getShellVersion(data::GetShell()); }
std::string MemoryAllGetter() { return data::GetMemory(false); }
std::string MemoryUsedGetter() { return data::GetMemory(true); }

constexpr InfoGetter kInfoGetters[] = {
    {"distro", DistroGetter},
    {"username", data::GetUsername, data::UsernameProbe},
    {"uptime", UptimeGetter},
    {"hostname", data::GetHostname},
    {"kernelname", data::GetKernelName},
    {"GPU", data::GetGPU, data::GPUProbe},
    {"shell", ShellGetter, ShellProbe},
    {"terminal", data::GetTerminal},
    {"memoryAll", MemoryAllGetter},
    {"memoryUsed", MemoryUsedGetter},
    // Most Wayland compositors give X clients no window manager name to ask for.
    {"wm", data::GetWM, data::WMProbe, data::GetCompositor},
    {"ip", data::GetLocalIP},
};

std::span<const InfoGetter> activeGetters = kInfoGetters;

const InfoGetter* FindGetter(std::string_view keyword) {
  for (const InfoGetter& entry : activeGetters) {
    if (entry.keyword == keyword) return &entry;
  }
  return nullptr;
}

bool IsInfoAction(std::string_view action) { return action == "info" || action == "infoln"; }

// Hands each line of three words or more to `use` as action, format specifier and rest.
// Words are cut at every blank, so the rest is exactly what follows the second blank.
template <typename Use>
void ForEachLayoutLine(std::string_view layout, Use use) {
  while (true) {
    std::size_t end = layout.find('\n');
    std::string_view line = layout.substr(0, end);
    std::size_t first = line.find(' ');
    std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second != std::string_view::npos) {
      use(line.substr(0, first), line.substr(first + 1, second - first - 1),
          line.substr(second + 1));
    }
    if (end == std::string_view::npos) return;
    layout.remove_prefix(end + 1);
  }
}

// The tools of a layout's info lines, started before its first line is interpreted, in
// layout order; `next` is the first not yet used. A probe without a program has no ticket.
struct StartedTools {
  struct Entry {
    std::string_view keyword;
    data::ToolProbe probe;
    std::optional<std::size_t> ticket;
  };
  sys::ToolBatch batch;
  std::vector<Entry> entries;
  std::size_t next = 0;
};

// The keywords whose tools take longest, slowest first: wmctrl loads its X libraries, a
// shell starts up whole for its version, whoami asks the name service. Started first, their
// time covers that of the others.
constexpr std::string_view kSlowestFirst[] = {"wm", "shell", "username"};

std::size_t StartRank(std::string_view keyword) {
  std::size_t rank = 0;
  while (rank < std::size(kSlowestFirst) && kSlowestFirst[rank] != keyword) ++rank;
  return rank;
}

// Starts the entries' tools slowest first. The order changes only within each run of
// kMaxToolsInFlight entries: the batch starts later ones as earlier ones are taken, and a
// tool taken in layout order then never waits behind one of a later line.
void StartSlowestFirst(StartedTools& started) {
  std::vector<StartedTools::Entry*> order;
  for (StartedTools::Entry& entry : started.entries) {
    if (!entry.probe.program.empty()) order.push_back(&entry);
  }
  for (std::size_t from = 0; from < order.size(); from += sys::kMaxToolsInFlight) {
    auto end = order.begin() + static_cast<std::ptrdiff_t>(
                                   std::min(order.size(), from + sys::kMaxToolsInFlight));
    std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(from), end,
                     [](const StartedTools::Entry* a, const StartedTools::Entry* b) {
                       return StartRank(a->keyword) < StartRank(b->keyword);
                     });
  }
  for (StartedTools::Entry* entry : order) {
    entry->ticket = started.batch.Add(entry->probe.program, entry->probe.args);
  }
}

// The tools of the layout being interpreted; null outside InterpretLayout.
StartedTools* startedTools = nullptr;

// The value of `entry`'s keyword: from the tool started for this line when there is one,
// else from its getter, run now.
std::string PrimaryValueOf(const InfoGetter& entry) {
  if (startedTools != nullptr && startedTools->next < startedTools->entries.size()) {
    StartedTools::Entry& started = startedTools->entries[startedTools->next];
    if (started.keyword == entry.keyword) {
      ++startedTools->next;
      if (!started.ticket) return started.probe.fact({});
      return started.probe.fact(startedTools->batch.Take(*started.ticket).output);
    }
  }
  return entry.getter();
}

// That value, or where it is empty and the keyword has a second source, that one's.
std::string ValueOf(const InfoGetter& entry) {
  std::string value = PrimaryValueOf(entry);
  if (value.empty() && entry.whenEmpty != nullptr) value = entry.whenEmpty();
  return value;
}

}  // namespace

std::span<const InfoGetter> infoGetters() { return kInfoGetters; }

void SetInfoGetters(std::span<const InfoGetter> table) {
  activeGetters = table.empty() ? std::span<const InfoGetter>(kInfoGetters) : table;
}

void handlePrint(std::string_view action, std::string_view format, std::string_view rest) {
  if (action == "print" || action == "println") {
    utils::CutePrint(rest, format);
    if (action == "println") utils::CuteNewLine();
    return;
  }
  if (!IsInfoAction(action)) return;
  std::string value;
  if (const InfoGetter* entry = FindGetter(rest)) {
    // The probe's value is had before anything of the segment, its logo cell included, is
    // written.
    value = ValueOf(*entry);
  } else {
    value = "{UNKNOWN KEYWORD: ";
    value += rest;
    value += "}";
  }
  utils::CutePrint(value, format);
  if (action == "infoln") utils::CuteNewLine();
}

void InterpretLayout(std::string_view layout) {
  StartedTools started;
  ForEachLayoutLine(layout, [&](std::string_view action, std::string_view, std::string_view rest) {
    if (!IsInfoAction(action)) return;
    const InfoGetter* entry = FindGetter(rest);
    if (entry == nullptr || entry->tool == nullptr) return;
    started.entries.push_back({entry->keyword, entry->tool(), std::nullopt});
  });
  StartSlowestFirst(started);
  // However interpreting ends, the lines that follow never reach these tools.
  struct Active {
    explicit Active(StartedTools& tools) { startedTools = &tools; }
    ~Active() { startedTools = nullptr; }
  } active(started);
  ForEachLayoutLine(layout, handlePrint);
}

void handleConfig() {
  if (!utils::HasConfigFolder()) {
    // No home folder of any kind: nothing of the user's to read, nowhere to make it.
    InterpretLayout(defaultconfig);
    return;
  }
  const std::string name(utils::kLayoutFileName);
  int folder = utils::ConfigFolder();
  sys::FileContents contents;
  if (folder >= 0) {
    if (sys::IsMissing(sys::QueryStatusAt(folder, name))) {
      sys::CreateFileWhole(folder, name, defaultconfig);
    }
    contents = sys::ReadWholeFileAt(folder, name);
  }
  if (!utils::ColorFileRewritePending()) utils::CloseConfigFolder();
  InterpretLayout(utils::Defaultconf ? std::string_view(defaultconfig)
                                     : std::string_view(contents.data));
}

void runpage() {
  if (!utils::Ishelp) return;
  sys::Err(utils::HelpText());
  throw sys::RunEnd{0};
}

void versionpage() {
  if (!utils::Isversion) return;
  sys::Out(utils::VersionText());
  throw sys::RunEnd{0};
}

void checkforconfigfolder() { utils::MakeConfigParent(); }

namespace {

std::string ShellVersionText(std::string_view shellCommand, std::string_view output) {
  return sys::WithoutControls(sys::BaseName(shellCommand)) + " " + data::ExtractVersion(output);
}

}  // namespace

std::string getShellVersion(std::string_view shellCommand) {
  // The shell is run by itself with one argument: its name must never reach a command line,
  // where a value such as "sh; rm x" would run more than the shell. An empty name runs nothing.
  const std::string version[] = {"--version"};
  return ShellVersionText(shellCommand, sys::RunCommand(shellCommand, version).output);
}

data::ToolProbe ShellProbe() {
  // SHELL is read again for the name: the environment does not change during a run.
  return {data::GetShell(), {"--version"},
          [](std::string_view output) { return ShellVersionText(data::GetShell(), output); }};
}

int RunBanner(int argc, char** argv) {
  // A closed terminal, a pipe or a file-size limit must end in ignored write errors, and a
  // stop signal must not leave a tool running or a temporary file behind.
  sys::InstallSignalHandlers();
  try {
    utils::Init();
    utils::Initargs(argc, argv);      // ends on an unknown option: status 2
    runpage();                        // ends after the help text: status 0
    versionpage();                    // ends after the version line: status 0
    checkforconfigfolder();
    utils::Initcolor();
    utils::CutePrintInit();           // ends when /etc/os-release can't be read: status 1
    handleConfig();                   // ends when /proc/meminfo can't be opened: status 1
    utils::CutePrintEnd();
  } catch (const sys::RunEnd& end) {
    return end.status;
  }
  return 0;
}
