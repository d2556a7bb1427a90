// interfaces.h - the machine's own network addresses, for a server
// listening on all of them (0.0.0.0 or ::) to know which Host names are
// its own.
#pragma once

#include <string>
#include <vector>

namespace paragon::platform {

// The numeric IPv4 and IPv6 addresses of the interfaces that are up
// ("127.0.0.1", "192.0.2.7", "::1"); link-local IPv6 addresses left out,
// a browser cannot name them without a zone.
std::vector<std::string> interfaceAddresses();

}  // namespace paragon::platform
