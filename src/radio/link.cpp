// link.cpp - the command exchange with the radio and the standard pause;
// see link.h.
#include "link.h"

#include <string>

#include "status.h"

namespace paragon::radio {

void Link::sendCommand(std::string_view text) {
    // Only the byte that comes after this command is its acknowledgement.
    discardInput();
    writeCommand(text);
    checkAck();
}

void Link::writeCommand(std::string_view text) {
    // The radio takes a command as its characters followed by a carriage
    // return, never a line feed. An empty text still sends the carriage
    // return, which the radio acknowledges like any other command.
    std::string frame(text);
    frame.push_back(LINE_END);
    if (text != std::string_view(&STATUS_REQUEST, 1)) ++commandsWritten_;
    port_.write(frame);
}

void Link::discardInput() { port_.discardInput(); }

std::uint8_t Link::readByte() { return port_.readByte(); }

void Link::checkAck() {
    ACK_CHAR = static_cast<char>(readByte());
    if (ACK_CHAR == ACCEPTED_ACK) return;
    // Reported and the exchange goes on: the command is not sent again and
    // nothing more is read; whatever else the radio sends for it is
    // discarded when the next exchange begins.
    if (trace_)
        trace_->note("wrong acknowledgement \"" + std::string(1, ACK_CHAR) + "\" (" + hexText(ACK_CHAR) +
                     " hex); the command is not sent again");
    if (wrongAck_) {
        wrongAck_(ACK_CHAR);
        return;
    }
    screen_.print(wrongAckText(ACK_CHAR));
    screen_.newLine();
}

std::string Link::wrongAckText(char ack) { return "ERROR! " + std::string(1, ack) + " is wrong ACK character"; }

void Link::standardPause() { pauser_.pause(pauseLength_); }

}  // namespace paragon::radio
