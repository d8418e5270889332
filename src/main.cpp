#include "main.hpp"

#include "data/data.hpp"
#include "utils/args.hpp"
#include "sys/controls.hpp"
#include "sys/fs.hpp"
#include "sys/output.hpp"
#include "utils/printing.hpp"
#include "sys/process.hpp"
#include "sys/runend.hpp"
#include "sys/signals.hpp"
#include "sys/split.hpp"
#include "sys/text.hpp"

namespace {

std::string DistroGetter() {
  return utils::Asciiforced ? utils::Forceddistro : data::GetDistro();
}
std::string UptimeGetter() {
  std::int64_t no = sys::ParseInt64(data::GetUptime());
  return data::FormatTime(no);
}
std::string HostnameGetter() { return data::Unamebs("-n"); }
std::string KernelnameGetter() { return data::Unamebs("-srm"); }
std::string ShellGetter() { return getShellVersion(data::GetShell()); }
std::string MemoryAllGetter() { return data::GetMemory(false); }
std::string MemoryUsedGetter() { return data::GetMemory(true); }

constexpr InfoGetter kInfoGetters[] = {
    {"distro", DistroGetter},
    {"username", data::GetUsername},
    {"uptime", UptimeGetter},
    {"hostname", HostnameGetter},
    {"kernelname", KernelnameGetter},
    {"GPU", data::GetGPU},
    {"shell", ShellGetter},
    {"terminal", data::GetTerminal},
    {"memoryAll", MemoryAllGetter},
    {"memoryUsed", MemoryUsedGetter},
    {"wm", data::GetWM},
    {"ip", data::GetLocalIP},
};

std::span<const InfoGetter> activeGetters = kInfoGetters;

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
  if (action != "info" && action != "infoln") return;
  std::string value;
  bool ok = false;
  for (const InfoGetter& entry : activeGetters) {
    if (entry.keyword == rest) {
      // The probe runs before anything of the segment, its logo cell included, is written.
      value = entry.getter();
      ok = true;
      break;
    }
  }
  if (!ok) {
    value = "{UNKNOWN KEYWORD: ";
    value += rest;
    value += "}";
  }
  utils::CutePrint(value, format);
  if (action == "infoln") utils::CuteNewLine();
}

void InterpretLayout(std::string_view layout) {
  for (std::string_view line : sys::Split(layout, '\n')) {
    // Words are cut at every blank, so the rest is exactly what follows the second blank.
    std::size_t first = line.find(' ');
    if (first == std::string_view::npos) continue;
    std::size_t second = line.find(' ', first + 1);
    if (second == std::string_view::npos) continue;
    handlePrint(line.substr(0, first), line.substr(first + 1, second - first - 1),
                line.substr(second + 1));
  }
}

void handleConfig() {
  std::string path = data::GetConfigFile();
  std::string dir = sys::DirName(path);
  int folder = sys::QueryStatus(dir);
  int file = sys::QueryStatus(path);
  if (sys::IsMissing(folder)) sys::MakeDirectory(dir);
  if (sys::IsMissing(file)) sys::CreateFileWhole(path, defaultconfig);
  sys::FileContents contents = sys::ReadWholeFile(path);
  InterpretLayout(utils::Defaultconf ? std::string_view(defaultconfig)
                                     : std::string_view(contents.data));
}

void runpage() {
  if (!utils::Ishelp) return;
  sys::Err(utils::HelpText());
  throw sys::RunEnd{0};
}

void checkforconfigfolder() {
  std::string path = data::GetHome() + "/.config";
  if (sys::IsMissing(sys::QueryStatus(path))) sys::MakeDirectory(path);
}

std::string getShellVersion(std::string_view shellCommand) {
  // The shell is run by itself with one argument: its name must never reach a command line,
  // where a value such as "sh; rm x" would run more than the shell. An empty name runs nothing.
  std::string output = sys::RunCommand(shellCommand, {"--version"}).output;
  return sys::WithoutControls(sys::BaseName(shellCommand)) + " " + data::ExtractVersion(output);
}

int RunBanner(int argc, char** argv) {
  // A closed terminal, a pipe or a file-size limit must end in ignored write errors, and a
  // stop signal must not leave a tool running or a temporary file behind.
  sys::InstallSignalHandlers();
  try {
    utils::Init();
    utils::Initargs(argc, argv);      // ends on an unknown option: status 2
    runpage();                        // ends after the help text: status 0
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
