// rigctl_protocol.cpp - fuzz target: the network protocol's parser and
// reply formatter, and what each request does with the radio, fed lines of
// any bytes. Gets are answered from the simulated radio's status, sets are
// carried out on it.
//
// What must hold for any bytes: parsing never fails and every request it
// gives is answered; every reply ends with a line end (only quit has none);
// every "RPRT" value is 0 or negative, and there is at most one RPRT line
// per reply; a reply in a one-line form (a separator other than "+") holds
// exactly one line end; a default-form get that succeeded has no RPRT line;
// a set refused before the line never sends a byte; a radio failure is a
// negative error, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/protocol.h"
#include "net/requests.h"
#include "platform/failure.h"
#include "platform/screen.h"
#include "radio/link.h"
#include "radio/status.h"
#include "sim/sim_port.h"
#include "support/fakes.h"

namespace {

using namespace paragon;

void require(bool ok, const char* what, const std::string& reply) {
    if (ok) return;
    std::fprintf(stderr, "broken: %s in reply [%s]\n", what, reply.c_str());
    std::abort();
}

void check(const net::Request& r, const net::Reply& reply, const std::string& out) {
    const bool quit = r.info && r.info->kind == net::ReplyKind::QUIT;
    if (quit) {
        require(out.empty(), "quit answers nothing", out);
        return;
    }
    require(!out.empty() && out.back() == '\n', "a line end at the end", out);
    int rprts = 0;
    for (std::size_t at = out.find("RPRT "); at != std::string::npos; at = out.find("RPRT ", at + 1)) {
        ++rprts;
        const char next = at + 5 < out.size() ? out[at + 5] : '\n';
        require(next == '0' || next == '-', "RPRT 0 or negative", out);
    }
    require(rprts <= 1, "one RPRT at most", out);
    if (r.extended && r.separator != '\n')
        require(out.find('\n') == out.size() - 1, "one line in the one-line form", out);
    if (!r.extended && reply.error == net::Error::OK && r.info && r.info->kind == net::ReplyKind::GET)
        require(rprts == 0, "no RPRT after a default get", out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sim::InProcessRadio sim;
    platform::TextScreen screen;
    test::CountingPauser pauser;
    radio::Link link{sim.port, screen, pauser, std::chrono::milliseconds(0)};
    radio::Status status;
    radio::readCompleteStatus(link, status);

    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        const std::size_t end = std::min(input.find('\n'), input.size());
        const std::string_view line = input.substr(0, end);
        input.remove_prefix(std::min(end + 1, input.size()));
        for (const net::Request& r : net::parseLine(line)) {
            net::Reply reply;
            const std::string before = sim.port.written;
            if (net::needOf(r) == net::Need::LINE) {
                try {
                    reply = net::perform(r, link, status);
                } catch (const platform::Failure& f) {
                    reply = net::failed(net::errorOf(f));
                    require(reply.error != net::Error::OK, "a failure is an error", f.what());
                }
            } else {
                reply = net::answer(r, status, 5000);
                require(sim.port.written == before, "nothing sent without the line", r.name);
            }
            check(r, reply, net::formatReply(r, reply));
        }
    }
    return 0;
}
