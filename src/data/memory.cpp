#include "data/data.hpp"
#include "sys/errortext.hpp"
#include "sys/fs.hpp"
#include "sys/output.hpp"
#include "sys/runend.hpp"
#include "sys/split.hpp"
#include "sys/text.hpp"

namespace data {
namespace {

constexpr const char* kMeminfoPath = "/proc/meminfo";

// The keys needed are among the first lines of the file; nothing further is ever looked at.
constexpr std::size_t kMeminfoReadBytes = 1024;

constexpr std::size_t kUnitRemovals = 3;

}  // namespace

std::int64_t ParseMeminfo(std::string_view text, bool used) {
  std::int64_t memTotal = 0;
  std::int64_t memFree = 0;
  std::int64_t memAvailable = 0;
  bool hasAvailable = false;
  for (std::string_view line : sys::Split(text, '\n')) {
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view key = sys::TrimSpace(line.substr(0, colon));
    std::int64_t* slot = key == "MemTotal"       ? &memTotal
                         : key == "MemFree"      ? &memFree
                         : key == "MemAvailable" ? &memAvailable
                                                 : nullptr;
    if (slot == nullptr) continue;
    if (slot == &memAvailable) hasAvailable = true;
    // Only the first two pieces between colons count; later lines win.
    std::string_view rest = line.substr(colon + 1);
    std::string value = sys::RemoveOccurrences(sys::TrimSpace(rest.substr(0, rest.find(':'))),
                                                 "kB", kUnitRemovals);
    *slot = sys::ParseInt64(sys::TrimSpace(value));
  }
  if (!used) return memTotal;
  // Free memory counts the page cache as used; the kernel's estimate of what is available
  // does not, so it is taken whenever the kernel gives it.
  std::int64_t unused = hasAvailable ? memAvailable : memFree;
  // Absurd values must wrap like the machine's arithmetic instead of overflowing.
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(memTotal) -
                                   static_cast<std::uint64_t>(unused));
}

std::string formatmem(std::int64_t input) { return sys::DecimalText(input / 1024) + "MiB"; }

std::string GetMemory(bool used) {
  // Opened without waiting: a FIFO in its place (a container's view of the file) must not
  // hold the run.
  sys::FileContents mem_info = sys::ReadFileStart(kMeminfoPath, kMeminfoReadBytes);
  if (mem_info.failedAtOpen) {
    sys::Out(std::string("open ") + kMeminfoPath + ": " + sys::ErrorText(mem_info.error) + "\n");
    throw sys::RunEnd{kSystemFileExitStatus};
  }
  // A failed read leaves what came before it to parse, nothing at all for a single read.
  return formatmem(ParseMeminfo(mem_info.data, used));
}

}  // namespace data
