#include <array>
#include <optional>

#include "data/data.hpp"
#include "sys/text.hpp"

namespace data {
namespace {

using Ipv4 = std::array<std::uint8_t, 4>;

// The address as IPv4: itself when 4 bytes long, the embedded address of ::ffff:a.b.c.d.
std::optional<Ipv4> Ipv4Form(const sys::AddressBytes& address) {
  std::size_t offset;
  if (address.size() == 4) {
    offset = 0;
  } else if (address.size() == 16) {
    for (std::size_t i = 0; i < 10; ++i) {
      if (address[i] != 0) return std::nullopt;
    }
    if (address[10] != 0xFF || address[11] != 0xFF) return std::nullopt;
    offset = 12;
  } else {
    return std::nullopt;
  }
  return Ipv4{address[offset], address[offset + 1], address[offset + 2], address[offset + 3]};
}

}  // namespace

std::string SelectLocalIPv4(const std::vector<sys::AddressBytes>& addresses) {
  for (const sys::AddressBytes& address : addresses) {
    // ::1 has no IPv4 form, so loopback is only the 127.0.0.0/8 check.
    std::optional<Ipv4> ip = Ipv4Form(address);
    if (!ip || (*ip)[0] == 127) continue;
    std::string text;
    for (std::uint8_t part : *ip) {
      if (!text.empty()) text += '.';
      text += sys::DecimalText(part);
    }
    return text;
  }
  return {};
}

std::string GetLocalIP() {
  sys::InterfaceAddresses list = sys::ListInterfaceAddresses();
  if (list.error != 0) return {};
  return SelectLocalIPv4(list.addresses);
}

}  // namespace data
