// sim_port.cpp - see sim_port.h.
#include "sim_port.h"

#include "platform/failure.h"

namespace paragon::sim {

// The answer is already queued when this returns, since receive hands it back in the same call.
void SimPort::write(std::string_view bytes) {
    written.append(bytes);
    std::string answer = line_.receive(bytes);
    pending_.insert(pending_.end(), answer.begin(), answer.end());
}

void SimPort::discardInput() {
    discarded.append(pending_.begin(), pending_.end());
    pending_.clear();
}

std::uint8_t SimPort::readByte() {
    if (pending_.empty()) {
        // The late bytes are queued only after this read is bound to fail, so the next readByte
        // returns them unless discardInput drops them first.
        std::string late = line_.takeLate();
        pending_.insert(pending_.end(), late.begin(), late.end());
        throw platform::Failure(platform::DEVICE_TIMEOUT, "the simulated radio did not answer");
    }
    char c = pending_.front();
    pending_.pop_front();
    read.push_back(c);
    return static_cast<std::uint8_t>(c);
}

std::vector<std::string> SimPort::commands() const {
    std::vector<std::string> out;
    std::string text;
    for (char c : written) {
        if (c == '\r') {
            // A lone carriage return yields an empty text, and "A\r\nB" yields just "A".
            out.push_back(text);
            text.clear();
        } else if (c != '\n') {
            text += c;
        }
    }
    return out;
}

}  // namespace paragon::sim
