// The network protocol alone: requests on a line, by short and long names,
// with the reply prefixes; the reply forms of both protocols for each kind
// of command; the argument words clients really send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/protocol.h"

namespace paragon::net {
namespace {

// Checks the protocol's text handling on plain strings, with no server, socket or radio. A line
// goes through parseLine, and names() flattens the requests into one string, so that a table row
// can state a whole parse: the long name of a known command or ? and the name of an unknown one,
// then the prefix, then the arguments in brackets. The reply test parses its line first too,
// because formatReply takes its form from the parsed request, so a parser fault shows up there as
// well. The tests share no state and can run in any order.
std::string names(const std::vector<Request>& requests) {
    std::string out;
    for (const auto& r : requests) {
        if (!out.empty()) out += " | ";
        out += r.info ? std::string(r.info->longName) : "?" + r.name;
        // The + prefix is held as a newline separator, which would break up the expected text, so
        // it is shown as (+); other separators show as themselves, as in (;).
        if (r.extended) out += r.separator == '\n' ? "(+)" : std::string("(") + r.separator + ")";
        for (const auto& a : r.args) out += " [" + a + "]";
    }
    return out;
}

TEST(Protocol, LinesSplitIntoRequestsByEachCommandsArguments) {
    const struct {
        std::string line, expected;
    } cases[] = {
        {"f", "get_freq"},
        {"\\get_freq", "get_freq"},
        {"+f +m +v", "get_freq(+) | get_mode(+) | get_vfo(+)"},
        {"F   14074000", "set_freq [14074000]"},  // padded
        {"F 14074000.000000 f", "set_freq [14074000.000000] | get_freq"},
        {"M USB -1", "set_mode [USB] [-1]"},
        {"M USB", "set_mode [USB]"},  // passband short at the line end
        {"V VFOB f V VFOA", "set_vfo [VFOB] | get_freq | set_vfo [VFOA]"},
        {";\\get_mode", "get_mode(;)"},
        {"|\\get_freq", "get_freq(|)"},
        {"fm", "get_freq | get_mode"},  // short names need no blank
        {"\\chk_vfo\t\\dump_state", "chk_vfo | dump_state"},
        {"K 9 f", "?K"},                                    // unknown: the rest of the line is not read
        {"L AF 0.5 f", "set_level [AF] [0.5] | get_freq"},  // unavailable, arguments taken
        {"f \\no_such f", "get_freq | ?no_such"},
        {"\\set_lock_mode 1 f", "set_lock_mode [1] | get_freq"},
        {"\\power2mW 0.5 14000000 USB f", "power2mW [0.5] [14000000] [USB] | get_freq"},
        // A text to send or a raw command runs to the line end, blanks and all.
        {"b CQ CQ DE X f", "send_morse [CQ CQ DE X f]"},
        {"\\send_morse  CQ TEST \r", "send_morse [CQ TEST]"},
        {"+w FA 7074000;", "send_cmd(+) [FA 7074000;]"},
        {"b", "send_morse"},
        {"  \r", ""},
        {"+", "?+(+)"},  // a prefix alone
    };
    for (const auto& c : cases) EXPECT_EQ(names(parseLine(c.line)), c.expected) << c.line;
}

// The replies are made by hand, so a row tests layout alone: "F x" gives RPRT -1 because the row
// supplies that error. A pair with an empty label prints just its value. With ; or , as prefix
// that character replaces the inner line ends, but the last one stays a newline.
TEST(Protocol, RepliesInTheDefaultAndTheExtendedForms) {
    const Reply mode{{{"Mode", "USB"}, {"Passband", "2400"}}, Error::OK};
    const Reply freq{{{"Frequency", "14074000"}}, Error::OK};
    const Reply lines{{{"", "1"}, {"", "done"}}, Error::OK};
    const struct {
        std::string line;
        Reply reply;
        std::string expected;
    } cases[] = {
        {"m", mode, "USB\n2400\n"},  // two lines: one line breaks clients
        {"+\\get_mode", mode, "get_mode:\nMode: USB\nPassband: 2400\nRPRT 0\n"},
        {";\\get_mode", mode, "get_mode:;Mode: USB;Passband: 2400;RPRT 0\n"},
        {"+m", mode, "get_mode:\nMode: USB\nPassband: 2400\nRPRT 0\n"},
        {"f", freq, "14074000\n"},
        {"F 7074000", {}, "RPRT 0\n"},
        {"+F 7074000", {}, "set_freq: 7074000\nRPRT 0\n"},
        {",F 7074000", {}, "set_freq: 7074000,RPRT 0\n"},
        {"f", failed(Error::TIMEOUT), "RPRT -5\n"},
        {"+f", failed(Error::BUS_BUSY), "get_freq:\nRPRT -14\n"},
        {"F x", failed(Error::INVALID_ARGUMENT), "RPRT -1\n"},
        {"\\chk_vfo", {{{"ChkVFO", "0"}}, Error::OK}, "0\n"},  // never CHKVFO, never RPRT
        {"+\\chk_vfo", {{{"ChkVFO", "0"}}, Error::OK}, "ChkVFO: 0\n"},
        {"\\dump_state", lines, "1\ndone\n"},
        {"+\\dump_state", lines, "dump_state:\n1\ndone\nRPRT 0\n"},
        {"\\dump_caps", lines, "1\ndone\nRPRT 0\n"},
        {"+\\dump_caps", lines, "dump_caps:\n1\ndone\nRPRT 0\n"},
        {"\\get_powerstat", {{{"Power Status", "1"}}, Error::OK}, "1\n"},
        {"q", {}, ""},
        {"\\bogus", failed(Error::NOT_IMPLEMENTED), "RPRT -4\n"},
        {"+\\bogus", failed(Error::NOT_IMPLEMENTED), "bogus:\nRPRT -4\n"},
    };
    for (const auto& c : cases) {
        auto requests = parseLine(c.line);
        // An ASSERT, because requests[0] below must exist; a row that parses to another count ends
        // the test there.
        ASSERT_EQ(requests.size(), 1u) << c.line;
        EXPECT_EQ(formatReply(requests[0], c.reply), c.expected) << c.line;
    }
}

TEST(Protocol, ErrorNumbersAreSentNegated) {
    EXPECT_EQ(rprt(Error::OK), "RPRT 0");
    EXPECT_EQ(rprt(Error::INVALID_ARGUMENT), "RPRT -1");
    EXPECT_EQ(rprt(Error::NOT_IMPLEMENTED), "RPRT -4");
    EXPECT_EQ(rprt(Error::IO), "RPRT -6");
    EXPECT_EQ(rprt(Error::NOT_AVAILABLE), "RPRT -11");
    EXPECT_EQ(rprt(Error::ACCESS), "RPRT -22");
}

// Fractions round to the nearest hertz, so 7074055.6 gives 7074056. A minus sign is accepted here,
// so a caller has to check the range itself.
TEST(Protocol, FrequencyWordsAsClientsWriteThem) {
    EXPECT_EQ(parseHertz("14074000"), 14074000);
    EXPECT_EQ(parseHertz("14074000.000000"), 14074000);
    EXPECT_EQ(parseHertz("7074055.6"), 7074056);
    EXPECT_EQ(parseHertz("1.4074e7"), 14074000);
    EXPECT_EQ(parseHertz("-1"), -1);
    // The whole word must be a number: 14074000Hz fails on its tail, and 1e300 is a number but far
    // beyond a 64-bit integer.
    for (const char* bad : {"", "abc", "14074000Hz", "nan", "inf", "1e300", "0x10"})
        EXPECT_FALSE(parseHertz(bad)) << bad;
    EXPECT_EQ(parseInteger("-1"), -1);
    EXPECT_FALSE(parseInteger("1.5"));
}

}  // namespace
}  // namespace paragon::net
