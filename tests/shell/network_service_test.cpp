// The listening socket as both modes make it: the line that reports it,
// and the one warning for an address beyond loopback (judged without
// listening there: the tests listen on loopback only).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/socket.h"
#include "shell/network_service.h"

namespace paragon::shell {
namespace {

TEST(NetworkService, OneWarningLineForAnAddressBeyondLoopbackOnly) {
    for (const char* text : {"4532", "127.0.0.1:4532", "127.3.4.5:80", "[::1]:4532"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(beyondLoopbackWarning(*platform::parseListenAddress(text)), "");
    }
    for (const char* text : {"192.0.2.7:4532", "[2001:db8::7]:4532"}) {
        SCOPED_TRACE(text);
        const auto address = *platform::parseListenAddress(text);
        const std::string warning = beyondLoopbackWarning(address);
        EXPECT_NE(warning.find("no authentication"), std::string::npos) << warning;
        EXPECT_NE(warning.find(platform::addressText(address)), std::string::npos) << warning;
        EXPECT_NE(warning.find("SSH tunnel"), std::string::npos) << warning;
        EXPECT_EQ(warning.find('\n'), std::string::npos) << "one line";
    }
}

TEST(NetworkService, LoopbackIsReportedWithTheChosenPortAndNoWarning) {
    std::ostringstream err;
    auto listener = listenFor(*platform::parseListenAddress("127.0.0.1:0"), err);
    ASSERT_NE(listener->port(), 0);
    EXPECT_EQ(err.str(), "paragon: listening on 127.0.0.1:" + std::to_string(listener->port()) + "\n");
}

}  // namespace
}  // namespace paragon::shell
