// The fixtures and fake tools that every run gets unless its test says otherwise.

#include <string>

#include "harness.hpp"
#include "support/system_uname.hpp"

namespace e2e {

std::map<std::string, File> DefaultFiles() {
  return {
      {"/etc/os-release", File(kOsRelease)},
      {"/proc/meminfo", File(kMeminfo, 0444)},
      {"/proc/uptime", File(kUptimeText, 0444)},
  };
}

// The values are shell script bodies. lspci prints nothing unless its arguments are exactly "-v",
// and wmctrl fails unless they are "-m". Quoting 'EOF' keeps the shell from expanding the text,
// and the Audio device gives the GPU lookup an entry it has to pass over.
std::map<std::string, std::string> DefaultTools() {
  return {
      {"whoami", "echo " + std::string(kUser)},
      {"uname", "echo \"fake uname $*\""},
      {"lspci",
       "[ \"$*\" = -v ] || exit 0\n"
       "cat <<'EOF'\n"
       "00:02.0 VGA compatible controller: " + std::string(kGpu) +
           " (rev a1) (prog-if 00 [VGA controller])\n"
       "\tSubsystem: Example Vendor Device 1234\n"
       "\tFlags: bus master, fast devsel, latency 0, IRQ 42\n"
       "\n"
       "00:1f.3 Audio device: Example Vendor Sound Device (rev 10)\n"
       "\tSubsystem: Example Vendor Device 5678\n"
       "EOF"},
      {"wmctrl",
       "[ \"$*\" = -m ] || exit 1\n"
       "cat <<'EOF'\n"
       "Name: " + std::string(kWindowManager) + "\n"
       "Class: N/A\n"
       "PID: N/A\n"
       "Window manager's \"showing the desktop\" mode: N/A\n"
       "EOF"},
  };
}

std::string KernelName() {
  std::string output = testsupport::SystemUname("-srm");
  // A complete answer ends in a line feed, and just that one is removed. Without it the test is
  // marked as failed but goes on with an empty name.
  if (!output.ends_with('\n')) {
    ADD_FAILURE() << "/bin/uname -srm printed \"" << output << "\"";
    return {};
  }
  output.pop_back();
  return output;
}

}  // namespace e2e
