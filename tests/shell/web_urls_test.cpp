// Where the browser remote says it is: the URLs of its start line, of the
// W window and of `paragon web-token`, from the machine's address list
// (made up here), and the warning when that list cannot be had.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/socket.h"
#include "shell/web_service.h"

namespace paragon::shell {
namespace {

using Urls = std::vector<std::string>;

TEST(WebUrls, EveryInterfaceIsShownAsTheMachinesAddressesAPhoneCanUse) {
    const platform::AddressList machine{{"127.0.0.1", "192.0.2.7", "::1", "2001:db8::7", "198.51.100.3"}, ""};
    const platform::AddressList loopbackOnly{{"127.0.0.1", "::1"}, ""};
    const platform::AddressList none{{}, "getifaddrs: Address family not supported by protocol"};
    const struct {
        const char* listen;
        bool tls;
        const platform::AddressList& machine;
        Urls urls;
    } cases[] = {
        {"0.0.0.0:8532", true, machine, {"https://192.0.2.7:8532/", "https://198.51.100.3:8532/"}},
        {"[::]:8532",
         true,
         machine,
         {"https://192.0.2.7:8532/", "https://[2001:db8::7]:8532/", "https://198.51.100.3:8532/"}},
        {"0.0.0.0:8532", true, loopbackOnly, {"https://127.0.0.1:8532/"}},
        {"0.0.0.0:8532", true, none, {"https://127.0.0.1:8532/"}},
        {"[::]:8532", true, none, {"https://[::1]:8532/"}},
        // One address is that address, whatever the machine has.
        {"192.0.2.7:8000", true, machine, {"https://192.0.2.7:8000/"}},
        {"127.0.0.1:8532", false, machine, {"http://127.0.0.1:8532/"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listen);
        EXPECT_EQ(remoteUrls(*platform::parseListenAddress(c.listen), c.tls, c.machine), c.urls);
    }
}

TEST(WebUrls, AListThatCannotBeHadIsAWarningThatNamesTheCauseAndTheCure) {
    const platform::AddressList none{{}, "getifaddrs: Address family not supported by protocol"};
    const std::string warning = addressListWarning(*platform::parseListenAddress("0.0.0.0:8532"), none);
    EXPECT_NE(warning.find("(getifaddrs: Address family not supported by protocol)"), std::string::npos) << warning;
    EXPECT_NE(warning.find("answers only to localhost"), std::string::npos) << warning;
    EXPECT_NE(warning.find("AF_NETLINK"), std::string::npos) << warning;
    // One address needs no list; a list that was had needs no warning.
    EXPECT_EQ(addressListWarning(*platform::parseListenAddress("192.0.2.7:8532"), none), "");
    EXPECT_EQ(addressListWarning(*platform::parseListenAddress("0.0.0.0:8532"), {{"192.0.2.7"}, ""}), "");
}

}  // namespace
}  // namespace paragon::shell
