#include "sys/output.hpp"

#include <cerrno>
#include <unistd.h>

namespace sys {
namespace {

OutputSink sink = nullptr;

void WriteAll(int fd, std::string_view text) {
  if (sink != nullptr) {
    sink(fd, text);
    return;
  }
  // A closed terminal or pipe must never stop the banner or the program.
  WriteFully(fd, text, ::write);
}

}  // namespace

int WriteFully(int fd, std::string_view text, WriteCall write) {
  while (!text.empty()) {
    ssize_t n = write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

void Out(std::string_view text) { WriteAll(STDOUT_FILENO, text); }

void Err(std::string_view text) { WriteAll(STDERR_FILENO, text); }

void SetOutputSink(OutputSink newSink) { sink = newSink; }

}  // namespace sys
