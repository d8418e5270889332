#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <unordered_map>

#include "data/data.hpp"
#include "sys/errortext.hpp"
#include "sys/output.hpp"
#include "sys/runend.hpp"
#include "sys/text.hpp"

namespace data {
namespace {

constexpr const char* kMeminfoPath = "/proc/meminfo";

// The two keys needed are the first two lines of the file; nothing further is ever looked at.
constexpr std::size_t kMeminfoReadBytes = 1024;

constexpr std::size_t kUnitRemovals = 3;

}  // namespace

std::int64_t ParseMeminfo(std::string_view text, bool used) {
  std::unordered_map<std::string_view, std::string> mem_map;
  for (std::string_view line : sys::SplitAll(text, '\n')) {
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    // Only the first two pieces between colons count.
    std::string_view rest = line.substr(colon + 1);
    std::string value = sys::RemoveOccurrences(sys::TrimSpace(rest.substr(0, rest.find(':'))),
                                                 "kB", kUnitRemovals);
    mem_map[sys::TrimSpace(line.substr(0, colon))] = std::string(sys::TrimSpace(value));
  }
  auto number = [&](std::string_view key) -> std::int64_t {
    auto found = mem_map.find(key);
    return found == mem_map.end() ? 0 : sys::ParseInt64(found->second);
  };
  std::int64_t mem_free = number("MemFree");
  std::int64_t mem_total = number("MemTotal");
  if (!used) return mem_total;
  // Absurd values must wrap like the machine's arithmetic instead of overflowing.
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(mem_total) -
                                   static_cast<std::uint64_t>(mem_free));
}

std::string formatmem(std::int64_t input) { return sys::DecimalText(input / 1024) + "MiB"; }

std::string GetMemory(bool used) {
  int fd;
  do {
    fd = ::open(kMeminfoPath, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    sys::Out(std::string("open ") + kMeminfoPath + ": " + sys::ErrorText(errno) + "\n");
    throw sys::RunEnd{kSystemFileExitStatus};
  }
  char mem_info[kMeminfoReadBytes];
  ssize_t n;
  do {
    n = ::read(fd, mem_info, sizeof mem_info);
  } while (n < 0 && errno == EINTR);
  // A failed read leaves nothing to parse: both values count as 0.
  std::size_t length = n > 0 ? static_cast<std::size_t>(n) : 0;
  ::close(fd);
  return formatmem(ParseMeminfo(std::string_view(mem_info, length), used));
}

}  // namespace data
