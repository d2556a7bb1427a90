// net_protocol.cpp - fuzz target: the network protocol's parser and
// reply formatter, and what each request does with the radio, fed lines of
// any bytes. Gets are answered from the simulated radio's status, sets are
// carried out on it.
//
// What must hold for any bytes: parsing never fails and every request it
// gives is answered; every reply ends with a line end (only quit has none);
// an extended reply begins with the header that echoes the request; after
// it every item is the server's own, with at most one RPRT item, the last,
// telling the reply's outcome as 0 or a negative number, and always there
// for a failure, for a set and in the extended forms, never after a
// default-form get that succeeded; a reply in a one-line form (a separator
// other than "+") holds exactly one line end; a request answered without
// the line never sends a byte; no word after an unknown command is read as
// a request, and a line that holds an unknown command sends nothing to the
// radio; a radio failure is a negative error, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "net/protocol.h"
#include "net/requests.h"
#include "net/server.h"
#include "platform/failure.h"
#include "platform/screen.h"
#include "radio/link.h"
#include "radio/status.h"
#include "radio/vocabulary.h"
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
    const auto kind = r.info ? r.info->kind : net::ReplyKind::SET;
    if (kind == net::ReplyKind::QUIT) {
        require(out.empty(), "quit answers nothing", out);
        return;
    }
    require(!out.empty() && out.back() == '\n', "a line end at the end", out);
    if (r.extended && r.separator != '\n')
        require(out.find('\n') == out.size() - 1, "one line in the one-line form", out);
    const bool ok = reply.error == net::Error::OK;
    if (kind == net::ReplyKind::CHK_VFO && ok) return;

    // The extended header echoes the client's own words; what follows it is
    // the server's: the values, then at most one RPRT item, the last.
    const char sep = r.extended ? r.separator : '\n';
    std::string body = out;
    if (r.extended) {
        std::string header = (r.info && !r.info->longName.empty() ? std::string(r.info->longName) : r.name) + ":";
        for (const auto& a : r.args) header += " " + a;
        require(out.rfind(header, 0) == 0, "the header first", out);
        body = out.substr(header.size());
        require(!body.empty() && body[0] == sep, "the header ends its item", out);
        body = body.substr(1);
    }
    // The RPRT item, when there is one, ends the reply (the separator may be
    // any punctuation, "-" too, so it is looked for as the tail).
    const bool wantsRprt = r.extended || !ok || kind == net::ReplyKind::SET || kind == net::ReplyKind::DUMP_CAPS;
    const std::string tail = net::rprt(reply.error) + "\n";
    if (wantsRprt) {
        require(tail == "RPRT 0\n" || tail.rfind("RPRT -", 0) == 0, "RPRT 0 or negative", out);
        require(body.size() >= tail.size() && body.compare(body.size() - tail.size(), tail.size(), tail) == 0,
                "the RPRT item last, telling the outcome", out);
        body.resize(body.size() - tail.size());
        require(body.empty() || body.back() == sep, "the RPRT item stands alone", out);
    } else {
        require(body.back() == '\n', "values end with a line end", out);
        body.back() = sep;
    }
    // The values are the server's own: none of them looks like an RPRT.
    for (std::size_t at = 0; at < body.size();) {
        const std::size_t end = body.find(sep, at);
        require(body.compare(at, 5, "RPRT ") != 0, "one RPRT at most", out);
        at = end + 1;
    }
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
        const std::string lineStart = sim.port.written;
        const std::vector<net::Task> tasks = net::judgeLine(line);
        for (const net::Task& t : tasks) {
            net::Reply reply;
            const std::string before = sim.port.written;
            if (t.need == net::Need::LINE) {
                require(t.operation.has_value(), "a set that needs the line has its operation", t.request.name);
                try {
                    radio::perform(link, status, *t.operation);
                } catch (const platform::Failure& f) {
                    reply = net::failed(net::errorOf(radio::refusalOf(f)));
                    require(reply.error != net::Error::OK, "a failure is an error", f.what());
                }
            } else {
                reply = net::answer(t, status, 5000);
                require(sim.port.written == before, "nothing sent without the line", t.request.name);
            }
            check(t.request, reply, net::formatReply(t.request, reply));
        }
        // An unknown command ends what is read of its line, and a line that
        // holds one sends nothing to the radio.
        for (std::size_t i = 0; i < tasks.size(); ++i)
            require(tasks[i].request.info || i + 1 == tasks.size(), "nothing read after an unknown command",
                    tasks[i].request.name);
        if (!tasks.empty() && !tasks.back().request.info)
            require(sim.port.written == lineStart, "a line with an unknown command reaches no radio",
                    std::string(line));
    }
    return 0;
}
