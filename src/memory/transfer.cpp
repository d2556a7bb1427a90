// transfer.cpp - reading all channels back and loading the table into the
// radio; see transfer.h.
#include "transfer.h"

#include <array>
#include <string>

#include "platform/failure.h"
#include "radio/commands.h"
#include "radio/operations.h"
#include "tag_code.h"

namespace paragon::memory {

namespace {

using namespace radio::cmd;

// The digit positions (counted from 1) of the spaced digit forms.
constexpr std::array<std::size_t, 2> MHZ_DIGITS = {2, 4};
constexpr std::array<std::size_t, 5> FRACTION_DIGITS = {2, 4, 6, 8, 10};

void send(radio::Link& link, char command) { link.sendCommand(std::string(1, command)); }

void sendChannelDigits(radio::Link& link, int n) {
    send(link, static_cast<char>('0' + n / 10));
    send(link, static_cast<char>('0' + n % 10));
}

}  // namespace

void ChannelRead::begin(radio::Link& link, const radio::Status& status) {
    if (!status.inMemoryMode()) send(link, MEMORY_TUNE);
    send(link, '0');
    send(link, '0');
}

bool ChannelRead::step(radio::Link& link, radio::Status& status, const ChannelSink& into) {
    if (ended_) return false;
    radio::readCompleteStatus(link, status);
    if (line_ == Line::SHARED && !status.inMemoryMode()) {
        ended_ = true;
        throw platform::Failure(platform::DEVICE_FAULT,
                                "the radio left memory operation during the read (another command between two "
                                "channels?) after " +
                                    std::to_string(seenCount_) + " channels; read again");
    }
    const std::optional<int> c = status.channel;
    if (c == 0 && stepped_) {  // back at channel 00: every channel seen
        ended_ = true;
        return false;
    }
    if (c) {
        into(*c, MemoryChannel{status.ST_FREQ_MHZ, status.ST_FREQ_FRAC, status.ST_ALPHA_TAG, status.ST_MODE,
                               status.ST_FILTER});
        if (!seen_[static_cast<std::size_t>(*c)]) {
            seen_[static_cast<std::size_t>(*c)] = true;
            ++seenCount_;
        }
    }
    send(link, TUNE_UP);
    stepped_ = true;
    if (++steps_ >= MAX_READ_STEPS) ended_ = true;
    return !ended_;
}

void recallAllChannels(radio::Link& link, radio::Status& status, MemoryTable& table, const TransferProgress& progress) {
    recallAllChannels(
        link, status, [&table](int n, const MemoryChannel& ch) { table.setChannel(n, ch); }, progress);
}

void recallAllChannels(radio::Link& link, radio::Status& status, const ChannelSink& into,
                       const TransferProgress& progress) {
    radio::LineHold hold(link);  // one long sequence
    ChannelRead read;
    read.begin(link, status);
    if (progress) progress(0, CHANNELS);
    for (bool more = true; more;) {
        const int before = read.channelsSeen();
        more = read.step(link, status, into);
        if (progress && read.channelsSeen() != before) progress(read.channelsSeen(), CHANNELS);
    }
}

int channelsToLoad(const MemoryTable& table) {
    int count = 0;
    for (int n = 0; n < CHANNELS; ++n)
        if (!table.isEmpty(n)) ++count;
    return count;
}

void loadChannel(radio::Link& link, const MemoryChannel& ch, int n) {
    // The check the caller made holds the texts to the spaced digit form.
    send(link, FREQUENCY);
    for (std::size_t p : MHZ_DIGITS) send(link, ch.mhzText[p - 1]);
    send(link, DECIMAL_POINT);
    for (std::size_t p : FRACTION_DIGITS) send(link, ch.fractionText[p - 1]);
    link.standardPause();

    // RTTY goes in as CW, then the function form of the CW key.
    const HeldChannel held = *checkChannel(ch).held;
    for (char command : radio::modeLoadKeys(held.mode)) send(link, command);
    link.standardPause();

    send(link, radio::filterKey(held.filter));
    send(link, STORE);
    sendChannelDigits(link, n);
    link.standardPause();

    typeAlphaTag(link, ch.alphaTag, false);
}

std::optional<BadChannel> loadChannelsIntoRadio(radio::Link& link, const MemoryTable& table, const LoadReport& report) {
    radio::LineHold hold(link);  // one long sequence, with pauses in it
    // A channel the radio cannot take would leave the radio half loaded, or
    // key in a frequency it cannot tune (it keeps the VFO's then, and the
    // store saves that): the whole table is judged before the first command.
    if (const std::optional<BadChannel> bad = firstUnloadableChannel(table)) {
        if (report.refused) report.refused(*bad);
        return bad;
    }
    send(link, CLEAR);
    const int total = channelsToLoad(table);
    int done = 0;
    if (report.progress) report.progress(0, total);
    for (int n = 0; n < CHANNELS; ++n) {
        if (table.isEmpty(n)) continue;
        if (report.channel) report.channel(n);
        loadChannel(link, table.channel(n), n);
        if (report.loaded) report.loaded(n);
        if (report.progress) report.progress(++done, total);
    }
    return std::nullopt;
}

void clearChannel(radio::Link& link, radio::Status& status, int n) {
    // Held through the function key: a command of anyone else between "X"
    // and "D" would take the prefix.
    radio::LineHold hold(link);
    radio::selectChannel(link, status, n);
    send(link, FUNCTION);
    send(link, LOCK_OUT);  // after "X": clear the selected channel
}

}  // namespace paragon::memory
