#pragma once

#include <cstdint>
#include <vector>

// The host's interface addresses, as the system reports them.
namespace sys {

// One IP address in network byte order: 4 bytes for IPv4, 16 for IPv6.
using AddressBytes = std::vector<std::uint8_t>;

struct InterfaceAddresses {
  std::vector<AddressBytes> addresses;  // every IPv4 and IPv6 interface address, in system order
  int error = 0;                        // the errno when the list could not be had, else 0
};

// Lists the IP addresses of all network interfaces in the order the system gives them;
// entries without an address or of another family are left out. Fails only as a whole.
InterfaceAddresses ListInterfaceAddresses();

}  // namespace sys
