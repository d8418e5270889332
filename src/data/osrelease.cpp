#include <unordered_map>

#include "data/data.hpp"
#include "sys/errortext.hpp"
#include "sys/fs.hpp"
#include "sys/output.hpp"
#include "sys/runend.hpp"
#include "sys/text.hpp"

namespace data {
namespace {

constexpr const char* kOsReleasePath = "/etc/os-release";

std::string_view StripDoubleQuotes(std::string_view value) {
  while (!value.empty() && value.front() == '"') value.remove_prefix(1);
  while (!value.empty() && value.back() == '"') value.remove_suffix(1);
  return value;
}

}  // namespace

std::string ParseOsRelease(std::string_view text, std::string_view key) {
  std::unordered_map<std::string_view, std::string_view> distro_tuples;
  for (std::string_view line : sys::SplitAll(text, '\n')) {
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view value = line.substr(eq + 1);
    value = value.substr(0, value.find('='));
    distro_tuples[sys::TrimSpace(line.substr(0, eq))] = sys::TrimSpace(value);
  }
  auto found = distro_tuples.find(key);
  if (found == distro_tuples.end()) return {};
  return std::string(StripDoubleQuotes(found->second));
}

std::string GetDistroVariable(std::string_view varname) {
  sys::FileContents file = sys::ReadWholeFile(kOsReleasePath);
  if (file.error != 0) {
    std::string line = "Error: ";
    line += file.failedAtOpen ? "open " : "read ";
    line += kOsReleasePath;
    line += ": ";
    line += sys::ErrorText(file.error);
    line += "\n";
    sys::Out(line);
    throw sys::RunEnd{kSystemFileExitStatus};
  }
  return ParseOsRelease(file.data, varname);
}

std::string GetDistro() { return GetDistroVariable("PRETTY_NAME"); }

}  // namespace data
