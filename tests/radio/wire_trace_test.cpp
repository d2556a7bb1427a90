// The wire trace of the radio link: a command exchange and a status read
// against the simulated radio through a tracing port, with the decoded
// status noted after its frame, and the link's own judgements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen.h"
#include "platform/tracing_port.h"
#include "radio/link.h"
#include "radio/status.h"
#include "sim/sim_port.h"
#include "support/fakes.h"

namespace paragon::radio {
namespace {

using platform::formatTraceLine;
using platform::TraceKind;

// Lets a late acknowledgement in right after the next status request, past
// the discarding at the start of the exchange, as a slow radio can.
class LateAckPort : public platform::Port {
public:
    explicit LateAckPort(platform::Port& radio) : radio_(radio) {}
    bool armed = false;
    void write(std::string_view bytes) override {
        radio_.write(bytes);
        if (armed && bytes == "\\\r") {
            late_ = true;
            armed = false;
        }
    }
    void discardInput() override { radio_.discardInput(); }
    std::uint8_t readByte() override {
        if (!late_) return radio_.readByte();
        late_ = false;
        return ACCEPTED_ACK;
    }

private:
    platform::Port& radio_;
    bool late_ = false;
};

struct WireTraceTest : ::testing::Test {
    explicit WireTraceTest(std::vector<sim::Fault> faults = {}) : radio(sim::startingChannels(), std::move(faults)) {}
    sim::InProcessRadio radio;
    LateAckPort late{radio.port};
    test::MemoryTrace log;
    platform::TracingPort port{late, log};
    platform::TextScreen screen;
    test::CountingPauser pauser;
    Link link{port, screen, pauser, std::chrono::milliseconds(0), &port};
    Status status;
};

TEST_F(WireTraceTest, ACommandAndAStatusReadShowBothDirectionsAndTheDecodedStatus) {
    link.sendCommand("O");  // USB
    readCompleteStatus(link, status);
    ASSERT_EQ(log.lines.size(), 5u) << ::testing::PrintToString(log.lines);
    EXPECT_EQ(log.lines[0], formatTraceLine(0, TraceKind::SEND, "O\r"));
    EXPECT_EQ(log.lines[1], formatTraceLine(0, TraceKind::RECEIVE, "A"));
    EXPECT_EQ(log.lines[2], formatTraceLine(0, TraceKind::SEND, "\\\r"));
    EXPECT_EQ(log.lines[3], formatTraceLine(0, TraceKind::RECEIVE, radio.port.read.substr(1)));
    EXPECT_EQ(radio.port.read.size(), 1u + FRAME_LENGTH);
    EXPECT_EQ(log.lines[4], formatTraceLine(0, TraceKind::NOTE, statusNote(status)));
    // The note is the typed values of what the frame said.
    EXPECT_EQ(status.mode, Mode::USB);
    const std::string note = statusNote(status);
    for (const std::string& part :
         {std::string("status: VFO A, split off, 14200000 Hz, mode USB, fast tune off, filter "),
          std::string(", offset off, aux display "), std::string(", channel ")})
        EXPECT_NE(note.find(part), std::string::npos) << part << " in " << note;
}

TEST(StatusNote, SaysEachTypedValue) {
    Status s;
    s.frame = {};
    for (int i = 0; i < 7; ++i) s.frame[23 + i] = static_cast<std::uint8_t>("NET 40 "[i]);
    s.selection = Selection::MEMORY;
    s.frequencyHz = 7050000;
    s.mode.reset();
    s.filter = Filter::KHZ_0_50;
    s.offsetOn = true;
    s.offsetSide = 0xA;
    s.auxDisplay = AuxDisplay::TIME;
    s.channel = 23;
    s.OFSA = {2, 0, 6, 0, 0};
    EXPECT_EQ(statusNote(s),
              "status: memory, split off, 7050000 Hz, mode unknown, fast tune off, filter .50, offset on (side A), "
              "aux display TIME, tag shown off, channel 23, tag \"NET 40 \", offsets A 2 0 6 0 0 B 0 0 0 0 0");
}

struct WireTraceFaults : WireTraceTest {
    WireTraceFaults() : WireTraceTest({{sim::FaultKind::WRONG_ACK, 1, 1, 'N'}}) {}
};

TEST_F(WireTraceFaults, AWrongAcknowledgementAndARestartedStatusReadAreNoted) {
    link.sendCommand("O");  // answered "N"
    link.sendCommand("L");  // FM
    late.armed = true;
    readCompleteStatus(link, status);  // an "A" as byte 1: asked again
    std::vector<std::string> notes;
    for (const auto& l : log.lines)
        if (l.find(" note ") != std::string::npos) notes.push_back(l);
    ASSERT_EQ(notes.size(), 3u) << ::testing::PrintToString(log.lines);
    EXPECT_NE(notes[0].find("wrong acknowledgement \"N\" (4E hex); the command is not sent again"), std::string::npos);
    EXPECT_NE(notes[1].find("status read restarted: \"A\" as byte 1"), std::string::npos) << notes[1];
    EXPECT_NE(notes[2].find("status: VFO A"), std::string::npos) << notes[2];
    EXPECT_EQ(status.mode, Mode::FM);
}

struct RoutedWrongAcks : WireTraceTest {
    RoutedWrongAcks() : WireTraceTest({{sim::FaultKind::WRONG_ACK, 1, 0, 'N'}}) {}
};

TEST_F(RoutedWrongAcks, GoToTheRouteAndTheTraceWhileItLastsThenToTheScreenAgain) {
    std::string routed;
    {
        WrongAckRoute route(link, [&](char ack) { routed += ack; });
        link.sendCommand("O");
        link.sendCommand("L");
    }
    EXPECT_EQ(routed, "NN");
    EXPECT_EQ(screen.text(1, 1, 40), std::string(40, ' ')) << "nothing on the screen meanwhile";
    link.sendCommand("M");
    EXPECT_EQ(screen.text(1, 1, 31), "ERROR! N is wrong ACK character");
    EXPECT_EQ(routed, "NN");
    int noted = 0;
    for (const auto& l : log.lines) noted += l.find(" note   wrong acknowledgement \"N\"") != std::string::npos;
    EXPECT_EQ(noted, 3) << ::testing::PrintToString(log.lines);
}

}  // namespace
}  // namespace paragon::radio
