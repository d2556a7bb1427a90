// TCP for the network server: listening addresses as the options take
// them, peers as the log shows them, a port the system chooses, connections
// accepted without waiting, and a peer that has gone.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/failure.h"
#include "platform/socket.h"
#include "support/tcp_connect.h"

namespace paragon::platform {
namespace {

TEST(Socket, ListenAddressesAsWritten) {
    const struct {
        const char* text;
        bool ok;
        const char* host;
        int port;
        bool loopback;
        bool everyInterface = false;  // the unspecified address, however written
    } cases[] = {
        {"4532", true, "127.0.0.1", 4532, true},
        {"127.0.0.1:0", true, "127.0.0.1", 0, true},
        {"127.3.4.5:80", true, "127.3.4.5", 80, true},
        {"192.0.2.7:4532", true, "192.0.2.7", 4532, false},
        {"192.168.1.20:4532", true, "192.168.1.20", 4532, false},
        {"[::1]:4532", true, "::1", 4532, true},
        {"[2001:db8::7]:4532", true, "2001:db8::7", 4532, false},
        {"[::0]:8532", true, "::0", 8532, false, true},
        {"[0:0:0:0:0:0:0:0]:8532", true, "0:0:0:0:0:0:0:0", 8532, false, true},
        {"65536", false, "", 0, false},
        {"-1", false, "", 0, false},
        {"host:4532", false, "", 0, false},  // numeric addresses only: no name lookup
        {"::1:4532", false, "", 0, false},
        {":4532", false, "", 0, false},
        {"127.0.0.1:", false, "", 0, false},
        {"", false, "", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto a = parseListenAddress(c.text);
        ASSERT_EQ(a.has_value(), c.ok);
        if (!a) continue;
        EXPECT_EQ(a->host, c.host);
        EXPECT_EQ(a->port, c.port);
        EXPECT_EQ(a->loopback(), c.loopback);
        EXPECT_EQ(a->everyInterface(), c.everyInterface);
    }
}

// An IPv4 client of a listener on "::" comes as a mapped address: it must
// count as the machine it is, for the log and for the slots kept for
// loopback.
TEST(Socket, PeersAsTheLogShowsThemAndWhetherTheyAreThisMachine) {
    const struct {
        int family;
        const char* address;
        const char* text;
        bool loopback;
    } cases[] = {
        {AF_INET, "192.0.2.7", "192.0.2.7:51234", false},
        {AF_INET, "127.3.4.5", "127.3.4.5:51234", true},
        {AF_INET6, "::1", "[::1]:51234", true},
        {AF_INET6, "2001:db8::7", "[2001:db8::7]:51234", false},
        {AF_INET6, "::ffff:127.0.0.1", "127.0.0.1:51234", true},
        {AF_INET6, "::ffff:192.0.2.7", "192.0.2.7:51234", false},
        {AF_INET6, "::127.0.0.1", "[::127.0.0.1]:51234", false},  // IPv4-compatible, not mapped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        sockaddr_storage s{};
        if (c.family == AF_INET) {
            auto* in = reinterpret_cast<sockaddr_in*>(&s);
            in->sin_family = AF_INET;
            in->sin_port = htons(51234);
            ASSERT_EQ(::inet_pton(AF_INET, c.address, &in->sin_addr), 1);
        } else {
            auto* in6 = reinterpret_cast<sockaddr_in6*>(&s);
            in6->sin6_family = AF_INET6;
            in6->sin6_port = htons(51234);
            ASSERT_EQ(::inet_pton(AF_INET6, c.address, &in6->sin6_addr), 1);
        }
        const PeerAddress peer = peerAddress(s);
        EXPECT_EQ(peer.text(), c.text);
        EXPECT_EQ(peer.port, 51234);
        EXPECT_EQ(peer.loopback, c.loopback);
    }
}

TEST(Socket, APortOfZeroIsChosenAndConnectionsAreTakenWithoutWaiting) {
    TcpListener listener(ListenAddress{"127.0.0.1", 0});
    ASSERT_NE(listener.port(), 0);
    const Accepted none = listener.accept();
    EXPECT_EQ(none.fd, -1) << "nobody waits: no wait either";
    EXPECT_FALSE(none.outOfDescriptors);

    int client = paragon::test::connectTcp("127.0.0.1", listener.port());
    std::optional<int> fd;
    for (int i = 0; i < 100 && !fd; ++i) {
        if (const Accepted a = listener.accept(); a.fd >= 0) fd = a.fd;
        if (!fd) ::usleep(10'000);
    }
    ASSERT_TRUE(fd);
    TcpStream served(*fd);
    EXPECT_EQ(served.peer().rfind("127.0.0.1:", 0), 0u) << served.peer();

    char buffer[16];
    EXPECT_EQ(served.readSome(buffer, sizeof buffer), std::optional<std::size_t>(0)) << "nothing yet";
    ASSERT_EQ(::send(client, "f\n", 2, 0), 2);
    std::optional<std::size_t> n = 0;
    for (int i = 0; i < 100 && n == std::optional<std::size_t>(0); ++i) {
        n = served.readSome(buffer, sizeof buffer);
        if (n == std::optional<std::size_t>(0)) ::usleep(10'000);
    }
    EXPECT_EQ(n, std::optional<std::size_t>(2));
    EXPECT_EQ(served.writeSome("14074000\n"), std::optional<std::size_t>(9));

    // The peer goes: reading says so, writing never raises SIGPIPE.
    ::close(client);
    std::optional<std::size_t> r = 0;
    for (int i = 0; i < 100 && r == std::optional<std::size_t>(0); ++i) {
        r = served.readSome(buffer, sizeof buffer);
        if (r == std::optional<std::size_t>(0)) ::usleep(10'000);
    }
    EXPECT_FALSE(r);
    for (int i = 0; i < 10; ++i) served.writeSome("x\n");
}

TEST(Socket, AnAddressInUseIsRefusedWithItsCause) {
    TcpListener first(ListenAddress{"127.0.0.1", 0});
    try {
        // SO_REUSEADDR lets a restarted server take its port at once, but not
        // a port another one is listening on.
        TcpListener second(ListenAddress{"127.0.0.1", first.port()});
        FAIL() << "the port was taken twice";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), DEVICE_UNAVAILABLE);
        EXPECT_NE(std::string(f.what()).find(std::to_string(first.port())), std::string::npos) << f.what();
    }
}

}  // namespace
}  // namespace paragon::platform
