// interfaces.h - the machine's own network addresses, for a server
// listening on all of them (0.0.0.0 or ::) to know which Host names are
// its own, which names its certificate holds and which addresses to tell
// the operator.
#pragma once

#include <string>
#include <vector>

namespace paragon::platform {

// The numeric IPv4 and IPv6 addresses of the interfaces that are up
// ("127.0.0.1", "192.0.2.7", "::1"); link-local IPv6 addresses left out,
// a browser cannot name them without a zone. Empty when the list cannot
// be had (listAddresses says why).
std::vector<std::string> interfaceAddresses();

struct AddressList {
    std::vector<std::string> addresses;
    // Why there is no list, "" when there is: the kernel gives it over a
    // netlink socket, which a sandbox may forbid ("getifaddrs: Address
    // family not supported by protocol").
    std::string failure;
};
AddressList listAddresses();

}  // namespace paragon::platform
