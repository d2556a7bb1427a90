// line_marking.cpp - undoing the driver's PARMRK marking; see line_marking.h.
#include "line_marking.h"

#include "failure.h"

namespace paragon::platform {

namespace {
constexpr std::uint8_t MARK = 0xFF;
}  // namespace

void ReceiveBuffer::feed(std::string_view raw) {
    for (char c : raw) feedByte(static_cast<std::uint8_t>(c));
}

void ReceiveBuffer::feedByte(std::uint8_t b) {
    switch (mark_) {
    case Mark::NONE:
        if (b == MARK)
            mark_ = Mark::FF;
        else
            items_.push_back({Kind::BYTE, b});
        return;
    case Mark::FF:
        if (b == MARK) {
            items_.push_back({Kind::BYTE, MARK});
            mark_ = Mark::NONE;
        } else if (b == 0) {
            mark_ = Mark::FF_00;
        } else {
            // The driver never sends this; should another one do, the 0xFF
            // can only have been data, and this byte starts afresh.
            items_.push_back({Kind::BYTE, MARK});
            mark_ = Mark::NONE;
            feedByte(b);
        }
        return;
    case Mark::FF_00:
        // A break comes as a zero byte with the error; with these settings a
        // framing error on a real zero byte looks the same, and both are
        // reported as the line error they are.
        items_.push_back({b == 0 ? Kind::BREAK : Kind::FRAMING_ERROR, b});
        mark_ = Mark::NONE;
        return;
    }
}

std::uint8_t ReceiveBuffer::take() {
    if (items_.empty()) throw Failure(DEVICE_IO_ERROR, "no byte received yet");
    Item& next = items_.front();
    if (next.kind != Kind::BYTE) {
        const bool isBreak = next.kind == Kind::BREAK;
        // The byte stays where it was, now as an ordinary byte.
        next.kind = Kind::BYTE;
        throw Failure(DEVICE_IO_ERROR, isBreak ? "a break on the radio line" : "a framing error on the radio line");
    }
    std::uint8_t b = next.byte;
    items_.pop_front();
    return b;
}

std::string ReceiveBuffer::drain() {
    std::string bytes;
    for (const Item& item : items_) bytes.push_back(static_cast<char>(item.byte));
    reset();
    return bytes;
}

void ReceiveBuffer::reset() {
    items_.clear();
    mark_ = Mark::NONE;
}

}  // namespace paragon::platform
