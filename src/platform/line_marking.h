// line_marking.h - the receive buffer of the radio line: the bytes as the
// terminal driver hands them over, with its marking of line errors undone.
//
// The serial port asks the driver to mark bad bytes in the stream (INPCK and
// PARMRK): a byte received with a framing error arrives as 0xFF 0x00 X, a
// break as 0xFF 0x00 0x00, and a real 0xFF data byte, so that it cannot be
// taken for a mark, arrives doubled as 0xFF 0xFF. Status frames are binary
// and may hold 0xFF, so the marking is undone exactly here, whatever the
// size of the pieces the driver delivers: a marking cut between two reads
// is completed by the next piece.
//
// A line error is kept at its place in the stream. Taking the bytes in order,
// the take() that reaches it fails with Failure(DEVICE_IO_ERROR), as the
// radio's serial port always reported it, and the byte that was received
// with the error stays in the buffer for the take() after that one (a break
// is received as the byte 0, as a PC's serial port gives it).
//
// Pure: no device, no clock; fed with whatever bytes a test or fuzzer likes.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace paragon::platform {

class ReceiveBuffer {
public:
    // Adds bytes exactly as read from the marking driver.
    void feed(std::string_view raw);
    // Whether take() has something to give (a byte or a line error) without
    // more input; an unfinished marking alone is nothing yet.
    bool ready() const { return !items_.empty(); }
    // The next received byte. At a line error it throws Failure and leaves the
    // byte received with the error to be taken next. Call it when ready();
    // with nothing there it throws Failure as well.
    std::uint8_t take();
    // Forgets everything: the device was opened anew.
    void reset();
    // The bytes not yet taken, those received with a line error included,
    // and forgets everything as reset() does (for telling what was dropped).
    std::string drain();

private:
    enum class Kind : std::uint8_t { BYTE, FRAMING_ERROR, BREAK };
    struct Item {
        Kind kind;
        std::uint8_t byte;
    };
    void feedByte(std::uint8_t b);

    // Where a marking stands: outside one, after its 0xFF, or after 0xFF 0x00.
    enum class Mark : std::uint8_t { NONE, FF, FF_00 };
    Mark mark_ = Mark::NONE;
    std::deque<Item> items_;
};

}  // namespace paragon::platform
