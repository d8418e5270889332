/*
 * Looks up one variable of the os-release file: the text is read whole, scanned line by line for
 * the key, and the value returned without its outer quotes and control characters. A file that
 * can't be read ends the run.
 */
#include "data/data.hpp"
#include "sys/controls.hpp"
#include "sys/errortext.hpp"
#include "sys/fs.hpp"
#include "sys/output.hpp"
#include "sys/runend.hpp"
#include "sys/split.hpp"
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
  // Only the one key is looked for, so the walk keeps nothing but its latest value.
  std::string_view found;
  // A key that occurs twice takes its last value, and a key never found gives an empty string.
  for (std::string_view line : sys::Split(text, '\n')) {
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || sys::TrimSpace(line.substr(0, eq)) != key) continue;
    // The value stops at a second "=": from K="a=b" only "a is kept, which gives a once the quote
    // is stripped.
    std::string_view value = line.substr(eq + 1);
    found = sys::TrimSpace(value.substr(0, value.find('=')));
  }
  return std::string(StripDoubleQuotes(found));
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
  return sys::WithoutControls(ParseOsRelease(file.data, varname));
}

std::string GetDistro() { return GetDistroVariable("PRETTY_NAME"); }

}  // namespace data
