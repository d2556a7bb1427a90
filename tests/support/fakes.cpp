// fakes.cpp - see fakes.h.
#include "support/fakes.h"

#include "platform/failure.h"

namespace paragon::test {

// Plays back keys and radio answers from queues, so a test runs without devices. Keys go in at the
// back of keys_ and come out one by one from the front. On the port, write collects command text
// in partial_ and queues the answer in pending_, from which readByte takes it. makeFrame builds
// status bytes that a test can hand to the port as its frame.
void ScriptedKeyboard::add(std::vector<std::string> keys) {
    for (auto& k : keys) keys_.push_back(std::move(k));
}

void ScriptedKeyboard::addText(std::string_view text) {
    for (char c : text) keys_.push_back(std::string(1, c));
}

bool ScriptedKeyboard::waitForKey(std::chrono::milliseconds) {
    ++waits;
    if (keys_.empty()) throw ScriptExhausted{};
    return true;
}

std::string ScriptedKeyboard::readKey() {
    if (keys_.empty()) throw ScriptExhausted{};
    std::string k = keys_.front();
    keys_.pop_front();
    return k;
}

void ScriptedPort::write(std::string_view bytes) {
    for (char c : bytes) {
        written.push_back(c);
        // partial_ outlives the call, so a command may arrive over several writes; its answer is
        // queued only at the CR.
        if (c != '\r') {
            partial_.push_back(c);
            continue;
        }
        // A lone backslash is the status request. It uses up no entry of acks, and the old bytes
        // must be queued ahead of the frame.
        if (partial_ == "\\") {
            pending_.insert(pending_.end(), beforeNextFrame.begin(), beforeNextFrame.end());
            beforeNextFrame.clear();
            pending_.insert(pending_.end(), frame.begin(), frame.end());
        } else if (!acks.empty()) {
            pending_.push_back(acks.front());
            acks.pop_front();
        } else {
            pending_.push_back('A');
        }
        partial_.clear();
    }
}

std::uint8_t ScriptedPort::readByte() {
    if (pending_.empty()) throw platform::Failure(platform::DEVICE_TIMEOUT, "scripted radio: nothing to read");
    char c = pending_.front();
    pending_.pop_front();
    read.push_back(c);
    return static_cast<std::uint8_t>(c);
}

std::vector<std::string> ScriptedPort::commands() const {
    std::vector<std::string> out;
    std::string cur;
    for (char c : written) {
        if (c == '\r') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    // Text after the last CR is left out: "X\rY" gives just "X".
    return out;
}

std::vector<std::uint8_t> makeFrame(const FrameFields& s) {
    std::vector<std::uint8_t> f(36, 0);
    // Digit characters become their values: "1420050" fills f[0] to f[6] with 1, 4, 2, 0, 0, 5, 0.
    // Missing digits stay 0.
    for (int i = 0; i < 7 && i < static_cast<int>(s.digits.size()); ++i)
        f[i] = static_cast<std::uint8_t>(s.digits[i] - '0');
    f[7] = s.mode;
    f[8] = s.filterOffset;
    f[9] = s.selection;
    f[11] = s.memch;
    for (int i = 0; i < 5; ++i) {
        f[13 + i] = s.ofsa[i];
        f[18 + i] = s.ofsb[i];
    }
    // A short tag is padded with blanks to seven bytes, and a longer one is cut.
    for (int i = 0; i < 7; ++i)
        f[23 + i] = i < static_cast<int>(s.tag.size()) ? static_cast<std::uint8_t>(s.tag[i]) : ' ';
    return f;
}

}  // namespace paragon::test
