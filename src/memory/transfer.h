// transfer.h - the two whole-table transfers between the radio and the
// memory table: reading every channel back, and loading the table into the
// radio channel by channel through its front-panel commands; and clearing
// one channel on the radio, for a load of what changed (channel_diff.h).
//
// Each transfer is built of steps that a caller may also take one at a time (the
// browser remote gives other clients the line between them): the read's
// steps are one status read each, the load's one channel each. Neither
// knows a screen: how far it has come, and which channel it is typing in,
// is told through callbacks, and the caller shows it where it likes.
#pragma once

#include <array>
#include <functional>
#include <optional>

#include "channel_check.h"
#include "radio/link.h"
#include "radio/status.h"
#include "table.h"

namespace paragon::memory {

// A radio that never reports channel 00 again must not hold the read for
// ever: 64 channels need 64 steps, so this leaves room for a slow start.
inline constexpr int MAX_READ_STEPS = 100;

// Told after each channel of a transfer: channels done and channels in all.
using TransferProgress = std::function<void(int done, int total)>;
// Where a read puts each channel it reads.
using ChannelSink = std::function<void(int n, const MemoryChannel& channel)>;

// The read, as the radio's memory step command takes it through its
// channels: memory tune where the radio is on a VFO, channel 00, then one
// status read per step, each stored into the table, and "[" to the next,
// until the radio reports channel 00 again (or the step bound). Channels
// the radio steps over keep what the table held.
class ChannelRead {
public:
    // HELD: the caller holds the line for the whole read (the full screen,
    // the one-shot command). SHARED: others have their turns between the
    // steps (the browser remote's read), and one of them may take the radio
    // out of memory operation, where "[" would tune the VFO: a status that
    // shows no memory operation then ends the read with a Failure, before
    // anything more is sent.
    enum class Line { HELD, SHARED };
    explicit ChannelRead(Line line = Line::HELD) : line_(line) {}

    // Whether the radio is already in memory mode is judged by the status
    // given, which must be the radio's state when the read begins.
    void begin(radio::Link& link, const radio::Status& status);
    // One status read, its channel stored, and the step to the next; false
    // once the read has ended (this step sent nothing after its status read).
    bool step(radio::Link& link, radio::Status& status, const ChannelSink& into);
    bool ended() const { return ended_; }
    int channelsSeen() const { return seenCount_; }  // different channels stored so far

private:
    Line line_;
    bool stepped_ = false;
    bool ended_ = false;
    int steps_ = 0;
    std::array<bool, CHANNELS> seen_{};
    int seenCount_ = 0;
};

// The whole read in one sequence: the line held throughout, progress at the
// start and for each new channel.
void recallAllChannels(radio::Link& link, radio::Status& status, const ChannelSink& into,
                       const TransferProgress& progress = {});
void recallAllChannels(radio::Link& link, radio::Status& status, MemoryTable& table,
                       const TransferProgress& progress = {});

// What a load tells as it goes; each may be left empty.
struct LoadReport {
    std::function<void(int n)> channel;              // channel n is about to be typed in
    std::function<void(int n)> loaded;               // channel n has been typed in
    std::function<void(const BadChannel&)> refused;  // the table was refused; nothing was sent
    TransferProgress progress;                       // at the start, and after each channel
};

// Types one channel into the radio as channel n: frequency, mode, filter
// and store, tag, with the standard pauses between. The channel must be one
// the load can type in (channel_check.h: loadProblem is empty).
void loadChannel(radio::Link& link, const MemoryChannel& channel, int n);

// Types every channel that is not empty into the radio, after the clear
// command. A table with a channel the load cannot type in (channel_check.h)
// is refused before anything is sent, and that channel is returned (none
// when the table was loaded); the table is never changed.
std::optional<BadChannel> loadChannelsIntoRadio(radio::Link& link, const MemoryTable& table,
                                                const LoadReport& report = {});

// The channels the load types in: those that are not empty.
int channelsToLoad(const MemoryTable& table);

// Empties channel n (0..63) on the radio. The clear works on the selected
// channel in memory operation, as the memory pop-up's "Clear Mem" sends it:
// so the channel is selected first (radio::selectChannel, which fails unless
// the radio shows it), then the function key and "D" go out. The radio is
// left in memory operation on channel n.
void clearChannel(radio::Link& link, radio::Status& status, int n);

}  // namespace paragon::memory
