// web_messages.h - the messages between the browser page and the program,
// as JSON texts: pure functions, no sockets.
//
// Every message is one JSON object in one WebSocket text message, with a
// "type". Unknown members are ignored; a message that is not JSON, not an
// object, has no known "type" or a member of the wrong kind is answered
// with an "error" (and nothing else happens); a command whose value the
// radio cannot take is refused before the line is asked for.
//
// From the page
//   {"type":"hello","rev":R}
//       first message on a new socket; R is the last state revision the
//       page saw (0 for none). Answered with the latest "state" and the
//       "memory" table, whatever R is.
//   {"type":"command","id":I,"op":OP, ...}
//       I: an integer 1..2^53 of the page's choosing, echoed in the replies.
//       OP and its members:
//         "frequency"  "hz": integer                  key in a frequency
//         "tune"       "direction":"up"|"down", "times":1..100
//                      the Left/Right arrows: "[" or "]" times, then a read
//         "step"       "direction":"up"|"down"       the Up/Down arrows (one step)
//         "mode"       "mode":"TUNE"|"CW"|"USB"|"LSB"|"AM"|"FM"|"RTTY"
//         "filter"     "filter":"6.0"|"2.4"|"1.8"|".50"|".25"
//         "vfo"        "vfo":"A"|"B"|"MEM"           MEM: memory tune on the selected channel
//         "copy"                                      VFO A=B
//         "exchange"                                  VFO A<>B
//         "split"      "on":true|false
//         "channel"    "channel":0..63               memory operation on that channel
//   {"type":"memory-read","id":I}     read all 64 channels back
//   {"type":"memory-edit","id":I,"channel":N,"frequency":"14.20000",
//    "mode":"USB","filter":"2.4","tag":"ABC"}
//       sets one channel of the table (checked as the memory editor checks
//       it); "frequency":"" with "filter":"" empties the channel.
//   {"type":"memory-load","id":I}     loads the channels that differ from
//       what the radio holds (the last read or load) and clears there the
//       ones emptied since, with progress
//   {"type":"memory-csv","id":I}      asks for the table as CSV
//   {"type":"memory-upload","id":I,"csv":TEXT}
//       replaces the table with the CSV (as `memory import --csv` reads it);
//       refused whole, naming the line, when a row is bad
//   {"type":"listen","codec":"opus"|"mulaw"|"none"}
//       the receiver's audio to this page from now on, in binary messages
//       (audio/frame.h): Opus, or 8 kHz mu-law for a browser that cannot
//       decode Opus; "none" stops it. A page gets no audio until it asks.
//
// From the program
//   {"type":"state","rev":R,"time":"14:05","link":L,"line":N,"clients":C,
//    "browsers":B,"status":S,"transfer":T}
//       pushed to every page whenever any of it changes, whoever made the
//       change; R grows by one with every change.
//       L: "ok", "silent" (the radio did not answer), "gone" (the port has
//          gone), "unknown" (not read yet)
//       N: "free", "operator" (a sequence at the keyboard holds the line:
//          the page's commands are refused as busy), "transfer" (a page's
//          memory transfer is under way: commands take their turns
//          between its channels; edits, uploads and another transfer
//          are refused as busy until it ends)
//       C: the rigctl clients connected; B: the pages connected
//       S: null until the first read, else {"selection":"A"|"B"|"MEM",
//          "channel":N|null, "hz":14200000, "mode":"USB", "filter":"2.4",
//          "split":false, "tag":"7 chars", "offset":"" or " -1.50rt"
//          (the main screen's memory-channel field in VFO operation, by
//          its own formatter: radio/status_fields.h)}
//       T: null, or {"kind":"read"|"load","id":I,"done":D,"total":N}
//       "audio": null when the program captures no audio (no --audio),
//          else {"running":true|false,"message":TEXT}, the message naming
//          the device and why there is no audio now ("" while running)
//   {"type":"reply","id":I,"result":"sent"|"done"|"refused", ...}
//       "sent" at once when a command or memory request is taken; then
//       "done" with "rev" (the state revision whose status shows it) once a
//       status read shows the result, or "refused" with "reason" and
//       "message". Reasons: "busy" (the operator holds the line, the line
//       stayed busy past the queue limit, too many commands wait, or a
//       transfer is under way for an edit), "not-taken" (the radio's status
//       does not show it), "silent",
//       "gone", "invalid" (a value the radio cannot take), "unpaired".
//       A "memory-csv" request's "done" carries "csv": the table's text.
//   {"type":"memory","rev":M,"channels":[64 x null|{"frequency":"14.20000",
//    "mode":"USB","filter":"2.4","tag":"ABC    "}],"changed":[N, ...],
//    "radio":null|{"how":"read"|"loaded","at":"2027-01-02 10:00:38 UTC"}}
//       the program's one table, as the full screen's memory screens show
//       it too, pushed whenever it changes, whoever changed it; M grows
//       with every change; "changed" lists the channels a load would clear
//       or send; "radio" says when the radio's table was last read or
//       loaded (also by an earlier run), null before that.
//   {"type":"error","message":TEXT}
//       a message that could not be taken at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "memory/store.h"
#include "memory/table.h"
#include "radio/status.h"
#include "radio/vocabulary.h"

namespace paragon::net::web {

// --- From the page -------------------------------------------------------

struct Hello {
    std::uint64_t rev = 0;
};

// A command is an operation of the one vocabulary (radio/vocabulary.h):
// "copy" and "exchange" are the VFO functions A=B and A<>B.
struct Command {
    std::uint64_t id;
    radio::Operation op;
};

struct MemoryRead {
    std::uint64_t id;
};
struct MemoryEdit {
    std::uint64_t id;
    int channel;
    std::string frequency;  // "14.20000", "" with an empty filter for an empty channel
    std::string mode;
    std::string filter;
    std::string tag;
};
struct MemoryLoad {
    std::uint64_t id;
};
struct MemoryCsv {
    std::uint64_t id;
};
struct MemoryUpload {
    std::uint64_t id;
    std::string csv;
};

enum class Codec { NONE, OPUS, MULAW };
struct Listen {
    Codec codec;
};

using FromPage = std::variant<Hello, Command, MemoryRead, MemoryEdit, MemoryLoad, MemoryCsv, MemoryUpload, Listen>;

struct BadMessage {
    std::string message;  // names what was wrong: "no \"type\"", "\"hz\" is not an integer"
};

// One message from the page; never throws.
std::variant<FromPage, BadMessage> parseFromPage(std::string_view text);

// The id of a message that has one (all but hello and listen).
std::optional<std::uint64_t> idOf(const FromPage& message);

// --- From the program -----------------------------------------------------

enum class LinkState { UNKNOWN, OK, SILENT, GONE };
enum class LineState { FREE, OPERATOR, TRANSFER };
enum class TransferKind { READ, LOAD };

struct TransferProgress {
    TransferKind kind;
    std::uint64_t id;
    int done;
    int total;
    bool operator==(const TransferProgress&) const = default;
};

// What the page shows, without its revision: two states that compare equal
// need no push.
struct PageState {
    std::string time;  // "14:05", the clock's time of day (24 hours)
    LinkState link = LinkState::UNKNOWN;
    LineState line = LineState::FREE;
    std::size_t clients = 0;
    std::size_t browsers = 0;
    std::optional<radio::Status> status;  // the decoded status, none until read
    std::optional<TransferProgress> transfer;
    struct Audio {
        bool running = false;
        std::string message;
        bool operator==(const Audio&) const = default;
    };
    std::optional<Audio> audio;  // none without --audio
    bool operator==(const PageState& other) const;
};

std::string formatState(const PageState& state, std::uint64_t rev);

enum class Refusal { BUSY, NOT_TAKEN, SILENT, GONE, INVALID, UNPAIRED };
std::string_view refusalName(Refusal refusal);
// A refusal's class as the page's reason.
Refusal refusalOf(radio::Refusal refusal);

std::string formatSent(std::uint64_t id);
std::string formatDone(std::uint64_t id, std::uint64_t rev);
std::string formatCsvDone(std::uint64_t id, std::string_view csv);
std::string formatRefused(std::uint64_t id, Refusal reason, std::string_view message);

// The table; changed lists the channels a load would clear or send.
std::string formatMemory(const memory::MemoryTable& table, const std::vector<int>& changed, std::uint64_t rev,
                         const std::optional<memory::RadioMark>& radio);

std::string formatError(std::string_view message);

}  // namespace paragon::net::web
