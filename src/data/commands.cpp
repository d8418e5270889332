#include <string>

#include "data/data.hpp"
#include "sys/controls.hpp"
#include "sys/process.hpp"
#include "sys/split.hpp"
#include "sys/text.hpp"

namespace data {

std::string ExtractGpuNames(std::string_view lspciOutput) {
  std::string bruh;
  for (std::string_view line : sys::Split(lspciOutput, '\n')) {
    if (line.find("VGA") == std::string_view::npos) continue;
    // The name stands between the class ("...controller: ") and the revision (" (rev ..").
    std::size_t start = line.find(": ");
    start = start == std::string_view::npos ? 0 : start + 2;
    std::size_t end = line.find(" (", start);
    if (end == std::string_view::npos) end = line.size();
    bruh.append(line.substr(start, end - start));
  }
  return bruh;
}

std::string OneLine(std::string_view output) {
  return sys::RemoveOccurrences(output, "\n", std::string_view::npos);
}

std::string RunProbe(const ToolProbe& probe) {
  if (probe.program.empty()) return probe.fact({});
  return probe.fact(sys::RunCommand(probe.program, probe.args).output);
}

namespace {

// What is shown of each tool's output: its fact without control characters, so no tool (nor
// an X client naming the window manager) can drive the terminal.
std::string ShownLine(std::string_view output) { return sys::WithoutControls(OneLine(output)); }
std::string ShownWM(std::string_view output) { return sys::WithoutControls(ParseWM(output)); }
std::string ShownGpuNames(std::string_view output) {
  return sys::WithoutControls(ExtractGpuNames(output));
}

}  // namespace

ToolProbe UsernameProbe() { return {"whoami", {}, ShownLine}; }
ToolProbe WMProbe() {
  // wmctrl asks only the X display; without one it would load its libraries just to fail.
  if (EnvOrEmpty("DISPLAY").empty()) return {{}, {}, ShownWM};
  return {"wmctrl", {"-m"}, ShownWM};
}
ToolProbe GPUProbe() { return {"lspci", {"-v"}, ShownGpuNames}; }

std::string GetGPU() { return RunProbe(GPUProbe()); }

std::string GetUsername() { return RunProbe(UsernameProbe()); }

std::string ParseWM(std::string_view wmctrlOutput) {
  std::string_view first = wmctrlOutput.substr(0, wmctrlOutput.find('\n'));
  return sys::RemoveOccurrences(first, "Name: ", std::string::npos);
}

std::string GetWM() { return RunProbe(WMProbe()); }

std::string ExtractVersion(std::string_view versionOutput) {
  constexpr std::string_view kDigits = "0123456789";
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t start = versionOutput.find_first_of(kDigits);
  if (start == std::string_view::npos) return {};
  std::size_t end = start;
  while (end < versionOutput.size() && isDigit(versionOutput[end])) {
    ++end;
    if (end < versionOutput.size() && versionOutput[end] == '.') ++end;
  }
  return std::string(versionOutput.substr(start, end - start));
}

}  // namespace data
