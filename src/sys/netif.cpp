/*
 * Copies addresses out of the list getifaddrs allocates, so the result outlives freeifaddrs.
 */
#include "sys/netif.hpp"

#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>

namespace sys {

InterfaceAddresses ListInterfaceAddresses() {
  InterfaceAddresses result;
  ifaddrs* list = nullptr;
  // On failure there is no list to free, hence the early return.
  if (::getifaddrs(&list) != 0) {
    result.error = errno;
    return result;
  }
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    const sockaddr* address = entry->ifa_addr;
    // ifa_addr may be null, so this precedes reading the family.
    if (address == nullptr) continue;
    if (address->sa_family == AF_INET) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(address);
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(&in->sin_addr);
      result.addresses.emplace_back(bytes, bytes + sizeof in->sin_addr);
    } else if (address->sa_family == AF_INET6) {
      const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(&in6->sin6_addr);
      // The scope id is dropped, so equal link-local addresses on two interfaces look identical.
      result.addresses.emplace_back(bytes, bytes + sizeof in6->sin6_addr);
    }
  }
  ::freeifaddrs(list);
  return result;
}

}  // namespace sys
