#pragma once

// Ends the run early: thrown where a run must stop (an unknown option, the help text, an
// unreadable system file) and caught once, where the run began, which returns `status`.
// Unwinding on the way lets every started tool and temporary file be cleaned up.
namespace sys {

struct RunEnd {
  int status;
};

}  // namespace sys
