#pragma once

#include <string>

// For a run of the tests by an ordinary user: becomes root of a user namespace of its own, in
// which the sandbox may make its mount namespaces and drop to other users.
namespace e2e {

// Enters the namespace unless already root. Root there is the caller; the caller's
// subordinate ids (/etc/subuid, /etc/subgid, mapped through newuidmap and newgidmap) are the
// other users, or there are none. Call while the process has one thread. Returns empty, or
// why the namespace could not be made (the sandbox then reports itself unavailable).
std::string EnterUserNamespace();

// Whether `uid` and `gid` exist in this process's user namespace.
bool IdsMapped(unsigned uid, unsigned gid);

}  // namespace e2e
