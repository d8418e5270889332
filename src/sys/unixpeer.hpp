#pragma once

#include <sys/types.h>

#include <string>

// The process behind a Unix stream socket, asked without waiting for anyone.
namespace sys {

// The process id of whoever listens on the Unix stream socket at `path`, from the peer
// credentials of a connection to it (SO_PEERCRED). The connection is non-blocking and closed
// again at once, so this never waits: a listener that never accepts still answers (the
// connection completes from its backlog), a full backlog gives 0. Also 0 when the path is
// empty or too long for a socket address, nothing listens there, or the peer's process is not
// visible from here.
pid_t SocketPeerPid(const std::string& path);

// The command name of process `pid` (/proc/PID/comm, at most 15 bytes) without its "\n";
// empty when it can't be read.
std::string ProcessName(pid_t pid);

}  // namespace sys
