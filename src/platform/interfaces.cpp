// interfaces.cpp - see interfaces.h.
#include "interfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstring>

namespace paragon::platform {

AddressList listAddresses() {
    AddressList out;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        out.failure = std::string("getifaddrs: ") + std::strerror(errno);
        return out;
    }
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || !(a->ifa_flags & IFF_UP)) continue;
        char text[INET6_ADDRSTRLEN] = "";
        if (a->ifa_addr->sa_family == AF_INET) {
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text);
        } else if (a->ifa_addr->sa_family == AF_INET6) {
            const auto* in6 = reinterpret_cast<sockaddr_in6*>(a->ifa_addr);
            if (IN6_IS_ADDR_LINKLOCAL(&in6->sin6_addr)) continue;
            inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        } else {
            continue;
        }
        out.addresses.emplace_back(text);
    }
    ::freeifaddrs(list);
    return out;
}

std::vector<std::string> interfaceAddresses() { return listAddresses().addresses; }

}  // namespace paragon::platform
