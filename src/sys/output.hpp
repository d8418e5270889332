#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string_view>

// Unbuffered output: every piece goes to its descriptor the moment it is formed, so that
// diagnostics on standard error interleave with the banner in time order.
namespace sys {

// Writes all of `text` to standard output; write errors (EPIPE, a closed descriptor) are ignored.
void Out(std::string_view text);

// Writes all of `text` to standard error; write errors are ignored.
void Err(std::string_view text);

// Writes all of `text` to `fd` through `write`, again after EINTR and short writes.
// Returns 0, or the errno of the write that failed.
using WriteCall = ssize_t (*)(int fd, const void* data, std::size_t size);
int WriteFully(int fd, std::string_view text, WriteCall write);

// Test seam: when set, Out and Err hand their text to `sink` (fd 1 or 2) instead of writing.
using OutputSink = void (*)(int fd, std::string_view text);
void SetOutputSink(OutputSink sink);

}  // namespace sys
