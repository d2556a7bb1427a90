// line.cpp - see line.h.
#include "line.h"

#include <algorithm>

namespace paragon::sim {

namespace {
constexpr char CR = '\r';
constexpr char ACK = 'A';
const std::string STATUS_REQUEST = "\\";
}  // namespace

// A seed of 0 is replaced because xorshift never leaves the state 0.
RadioLine::RadioLine(Radio& radio, std::vector<Fault> faults, std::uint32_t seed)
    : radio_(radio), faults_(std::move(faults)), random_(seed == 0 ? 1 : seed) {}

std::string RadioLine::receive(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        if (!powered_) continue;
        if (c != CR) {
            text_ += c;
            continue;
        }
        out += answer(text_);
        text_.clear();
        if (onChange) onChange();
    }
    return out;
}

void RadioLine::powerOff() {
    powered_ = false;
    text_.clear();
    if (onChange) onChange();
}

void RadioLine::powerOn() {
    powered_ = true;
    if (onChange) onChange();
}

std::string RadioLine::answer(const std::string& text) {
    bool request = text == STATUS_REQUEST;
    int n = request ? ++requests_ : ++commands_;
    // The exchange is already counted here, so a silence at 2 with count 1 swallows the second
    // exchange and the third is answered.
    if (fault(FaultKind::SILENCE, exchanges())) return "";
    std::string bytes = request ? frameAnswer(n) : commandAnswer(text, n);
    if (const Fault* f = fault(FaultKind::NOISE, exchanges())) bytes += randomBytes(std::max(f->length, 0));
    return bytes;
}

std::string RadioLine::frameAnswer(int n) {
    StatusFrame frame = radio_.statusRequest(fault(FaultKind::TIME_OUT, n) != nullptr);
    if (fault(FaultKind::GARBLED_FRAME, n)) return randomBytes(FRAME_LENGTH);
    std::string bytes(frame.begin(), frame.end());
    if (const Fault* f = fault(FaultKind::SHORT_FRAME, n))
        bytes.resize(static_cast<std::size_t>(std::clamp(f->length, 0, FRAME_LENGTH)));
    return bytes;
}

std::string RadioLine::commandAnswer(const std::string& text, int n) {
    // One character is one key; a longer text is no command of the radio.
    if (text.size() == 1 && !fault(FaultKind::IGNORED, n)) {
        Quirks quirks;
        quirks.tuneToggles = fault(FaultKind::TUNE_TOGGLES, n) != nullptr;
        quirks.clearLeavesMemory = fault(FaultKind::CLEAR_LEAVES_MEMORY, n) != nullptr;
        quirks.skipsLocked = fault(FaultKind::SKIPS_LOCKED, n) != nullptr;
        radio_.press(text[0], quirks);
    }
    if (const Fault* f = fault(FaultKind::WRONG_ACK, n)) return std::string(1, f->byte);
    if (fault(FaultKind::EXTRA_ACK, n)) return std::string(2, ACK);
    if (fault(FaultKind::LATE_ACK, n)) {
        late_ += ACK;
        return "";
    }
    return std::string(1, ACK);
}

// The first matching rule in the list wins; the pointer is good only until the list changes.
const Fault* RadioLine::fault(FaultKind kind, int n) const {
    for (const Fault& f : faults_)
        if (f.kind == kind && f.appliesTo(n)) return &f;
    return nullptr;
}

// xorshift32: small, fixed, and the same on every machine.
std::string RadioLine::randomBytes(int length) {
    std::string bytes;
    for (int i = 0; i < length; ++i) {
        random_ ^= random_ << 13;
        random_ ^= random_ >> 17;
        random_ ^= random_ << 5;
        bytes += static_cast<char>(random_ & 0xFF);
    }
    return bytes;
}

}  // namespace paragon::sim
