// protocol.h - the radio-control network protocol that the station's
// logging, digital-mode and tracking programs speak (TCP port 4532): the
// requests on one line parsed into commands, and the replies formatted in
// the default and the extended response forms. Pure: bytes in, bytes out,
// no sockets and no radio, so tests and a fuzz target feed it directly.
//
// A request is a command, by its one-character short name ("f") or a
// backslash and its long name ("\get_freq"), then its arguments, separated
// by blanks. One line may hold several requests ("+f +m +v"): a command
// takes as many of the following words as it has arguments, and the next
// word starts the next request. A command whose arguments run short at the
// end of the line takes what is there; the command decides whether that is
// enough. An unknown command ends the line: how many of the words after it
// are its own cannot be known, so none of them is taken for a command.
//
// The reply forms:
// - default: a get answers its values one a line and nothing more; a set
//   answers "RPRT 0"; any failure answers "RPRT -n" alone.
// - extended, asked by a "+" before the command: a header line
//   "long_name: args", one "Key: value" line per value, then "RPRT n".
// - extended on one line, asked by any other punctuation character before
//   the command (";", "|", ","...; never "\", "?" or "_", which are names):
//   the same items joined by that character, with one line end at the end.
// Some commands have forms of their own (chk_vfo, dump_state, dump_caps),
// described with their kinds below. Every reply ends with a line end, and
// every RPRT value is 0 or negative.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace paragon::net {

// The protocol's error numbers; sent negated as "RPRT -n".
enum class Error : int {
    OK = 0,
    INVALID_ARGUMENT = 1,
    CONFIGURATION = 2,
    MEMORY = 3,
    NOT_IMPLEMENTED = 4,
    TIMEOUT = 5,
    IO = 6,
    INTERNAL = 7,
    PROTOCOL = 8,
    REJECTED = 9,
    TRUNCATED = 10,
    NOT_AVAILABLE = 11,
    NOT_TARGETABLE = 12,
    BUS_ERROR = 13,
    BUS_BUSY = 14,
    BAD_ARGUMENT = 15,
    BAD_VFO = 16,
    OUT_OF_DOMAIN = 17,
    DEPRECATED = 18,
    SECURITY = 19,
    POWER = 20,
    LIMIT = 21,
    ACCESS = 22,
};
std::string rprt(Error error);  // "RPRT 0", "RPRT -5"

enum class Command {
    GET_FREQ,
    SET_FREQ,
    GET_MODE,
    SET_MODE,
    GET_VFO,
    SET_VFO,
    GET_SPLIT,
    SET_SPLIT,
    GET_PTT,
    SET_PTT,
    GET_MEM,
    SET_MEM,
    VFO_OP,
    GET_INFO,
    QUIT,
    CHK_VFO,
    DUMP_STATE,
    DUMP_CAPS,
    GET_POWERSTAT,
    GET_VFO_INFO,
    // A command of the protocol that this radio has nothing for (transmit
    // keying is the radio's own, levels, functions, split transmit
    // frequency and mode, ...): answered "not available".
    UNAVAILABLE,
};

// How a command's reply is formed.
enum class ReplyKind {
    GET,         // values; default form: the values alone
    SET,         // no values; default form: RPRT 0
    CHK_VFO,     // "0" / "ChkVFO: 0", never an RPRT line
    DUMP_STATE,  // lines as they are; default form: no RPRT line
    DUMP_CAPS,   // lines as they are, then RPRT 0 in both forms
    QUIT,        // nothing at all; the connection is closed
};

struct CommandInfo {
    char shortName;             // 0: long name only
    std::string_view longName;  // without the backslash
    int maxArgs;                // words taken after the command
    int minArgs;                // fewer: INVALID_ARGUMENT
    Command command;
    ReplyKind kind;
    bool toLineEnd = false;  // its one argument is the rest of the line, blanks and all
};

// The command of a short name ('f') or a long name ("get_freq"); none when
// the protocol has no such command.
const CommandInfo* findShort(char name);
const CommandInfo* findLong(std::string_view name);

struct Request {
    const CommandInfo* info = nullptr;  // none: an unknown command
    std::string name;                   // as sent, for the unknown one
    std::vector<std::string> args;
    bool extended = false;
    char separator = '\n';  // extended: between the reply's items
};

// Every request of one line (without its line end), up to and including
// the first unknown command, which is a request without info (answered
// NOT_IMPLEMENTED); the rest of the line after it is dropped. Never fails.
std::vector<Request> parseLine(std::string_view line);

// What a command produced: (key, value) pairs, or for the dump commands the
// lines (key empty), and the outcome.
struct Reply {
    std::vector<std::pair<std::string, std::string>> values;
    Error error = Error::OK;
};
Reply failed(Error error);

// The bytes to send for a request and its reply.
std::string formatReply(const Request& request, const Reply& reply);

// Argument values. A frequency may be sent as a float ("14074000.000000");
// it is rounded to whole hertz. None when the word is not a number in range.
std::optional<long long> parseHertz(std::string_view word);
std::optional<long long> parseInteger(std::string_view word);

}  // namespace paragon::net
