// tracing_port.cpp - see tracing_port.h.
#include "tracing_port.h"

#include "failure.h"

namespace paragon::platform {

void TracingPort::write(std::string_view bytes) {
    // Bytes still gathered belong to the exchange before this one, so their line must precede the
    // send line.
    flushReceived();
    const std::int64_t at = log_.elapsedMs();
    try {
        port_.write(bytes);
    } catch (const Failure& f) {
        // The bytes are recorded even though the write failed, ahead of the failure line, so the
        // trace shows what was being sent.
        log_.bytes(at, TraceKind::SEND, bytes);
        log_.failure("write", f);
        throw;
    }
    log_.bytes(at, TraceKind::SEND, bytes);
}

void TracingPort::discardInput() {
    flushReceived();
    try {
        port_.discardInput();
    } catch (const Failure& f) {
        log_.failure("discard", f);
        throw;
    }
}

std::uint8_t TracingPort::readByte() {
    std::uint8_t byte = 0;
    try {
        byte = port_.readByte();
    } catch (const Failure& f) {
        // Writes out a partly received reply first, so the trace shows how far it got before the
        // read failed.
        flushReceived();
        log_.failure("read", f);
        throw;
    }
    // An empty buffer means this byte starts a new line; later bytes keep its time.
    if (received_.empty()) firstReceived_ = log_.elapsedMs();
    received_.push_back(static_cast<char>(byte));
    return byte;
}

void TracingPort::note(std::string_view text) {
    flushReceived();
    log_.note(text);
}

void TracingPort::failure(std::string_view where, const Failure& f) {
    flushReceived();
    log_.failure(where, f);
}

void TracingPort::flushReceived() noexcept {
    if (received_.empty()) return;
    try {
        log_.bytes(firstReceived_, TraceKind::RECEIVE, received_);
    } catch (...) {
        // Only the formatting could throw (out of memory); the trace loses a line.
    }
    // Done even when the line was lost, so old bytes cannot run into the next reply or keep its
    // time from being taken.
    received_.clear();
}

}  // namespace paragon::platform
