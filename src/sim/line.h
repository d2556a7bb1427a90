// line.h - the radio's side of the serial exchange: command frames in,
// acknowledgements and status frames out, and the faults a reliability test
// asks for.
//
// A command frame is a text ended by a carriage return, and every command
// is one character: that key is pressed and the text answered with one "A".
// An empty text (a lone carriage return) is answered "A" like any other, as
// is a text of more than one character, which is no command and presses no
// key (a line feed is a character like any other: the program sends none).
// The text "\" is the status request, answered by the 36-byte frame and
// nothing else.
//
// Faults, each a rule that counts one kind of exchange from 1: commands
// (every frame but the status request), status requests, or all exchanges.
// A wrong acknowledgement or an extra one changes only the answer: the
// command itself is carried out, as when a reply byte is spoiled on the line.
// An ignored command is answered "A" and not carried out, as by a radio
// whose front panel is locked or busy: only a status read shows it.
// A silent radio neither answers nor carries out what it hears, like one that
// is switched off; powerOff() does the same until powerOn(). A garbled frame
// is 36 bytes from a fixed pseudo-random sequence (the same run gives the
// same bytes), a short frame the first bytes of the true frame only. Noise is
// bytes from the same sequence after a whole answer, unasked: with a length
// of 1 after a status frame, a frame with a byte too many. A late
// acknowledgement is held back (takeLate) until the program has stopped
// waiting for it; only the in-process port (sim_port.h) can time that, so the
// pseudo-terminal's serving loop does not offer it.
// A pseudo-terminal has no framing, parity or break conditions, so line
// errors cannot be produced through it and none are offered here.
// The radio's quirks (radio.h) are faults of the same kind: while one
// applies, the radio behaves as a real one might where its manual is
// silent, so that a test shows the program copes with that radio as well as
// with the strict one. A timed-out radio has given up, at a status request, the entry or
// "X" prefix the keys before it left open.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "radio.h"

namespace paragon::sim {

enum class FaultKind {
    WRONG_ACK,      // commands: answer `byte` instead of "A"
    EXTRA_ACK,      // commands: answer "A" twice (a late second acknowledgement)
    SILENCE,        // exchanges: hear and answer nothing
    GARBLED_FRAME,  // status requests: 36 random bytes
    SHORT_FRAME,    // status requests: only the first `length` bytes of the frame
    NOISE,          // exchanges: `length` random bytes follow the answer
    LATE_ACK,       // commands: the "A" comes after the program gave up waiting
    IGNORED,        // commands: answered "A" but not carried out
    // The radio's own quirks (radio.h), for the exchanges counted:
    TIME_OUT,             // status requests: end what was left open first
    TUNE_TOGGLES,         // commands: "A" in memory operation goes back to the VFO
    CLEAR_LEAVES_MEMORY,  // commands: "=" goes back to the VFO
    SKIPS_LOCKED,         // commands: "[" and "]" pass over locked-out channels
};

struct Fault {
    FaultKind kind = FaultKind::WRONG_ACK;
    int at = 1;     // the first exchange of its kind it applies to, counted from 1
    int count = 1;  // how many in a row; 0 for ever
    char byte = 'N';
    int length = 20;
    bool appliesTo(int n) const { return n >= at && (count == 0 || n < at + count); }
};

class RadioLine {
public:
    explicit RadioLine(Radio& radio, std::vector<Fault> faults = {}, std::uint32_t seed = 1);

    // Bytes from the program; returns what the radio sends back for them.
    std::string receive(std::string_view bytes);
    // The late acknowledgements held back so far, now sent; empty if none.
    std::string takeLate() { return std::exchange(late_, {}); }

    void addFault(const Fault& fault) { faults_.push_back(fault); }
    void powerOff();
    void powerOn();
    bool poweredOn() const { return powered_; }

    // Called after every change the line may have made to the radio (what
    // it heard, the power switch): for the receiver's audio.
    std::function<void()> onChange;

    int commands() const { return commands_; }
    int statusRequests() const { return requests_; }
    int exchanges() const { return commands_ + requests_; }
    Radio& radio() { return radio_; }

private:
    std::string answer(const std::string& text);
    const Fault* fault(FaultKind kind, int n) const;
    std::string frameAnswer(int n);
    std::string commandAnswer(const std::string& text, int n);
    std::string randomBytes(int length);

    Radio& radio_;
    std::vector<Fault> faults_;
    std::uint32_t random_;
    bool powered_ = true;
    std::string text_;
    std::string late_;
    int commands_ = 0;
    int requests_ = 0;
};

}  // namespace paragon::sim
