// transfer.cpp - reading all channels back and loading the table into the
// radio; see transfer.h.
#include "transfer.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "channel_check.h"
#include "display.h"
#include "radio/commands.h"
#include "radio/operations.h"
#include "tag_code.h"

namespace paragon::memory {

namespace {

using namespace radio::cmd;

// The digit positions (counted from 1) of the spaced digit forms.
constexpr std::array<std::size_t, 2> MHZ_DIGITS = {2, 4};
constexpr std::array<std::size_t, 5> FRACTION_DIGITS = {2, 4, 6, 8, 10};

constexpr const char* RECALLING = "RECALLING ALL MEMORIES FROM PARAGON";
constexpr const char* PLEASE_WAIT = "**** PLEASE WAIT ****";
constexpr const char* LOADING = "NOW LOADING PARAGON MEMORY CHANNEL ";

void send(radio::Link& link, char command) { link.sendCommand(std::string(1, command)); }

// Where a load that will not start says why: the line under the progress line.
constexpr int REFUSAL_ROW = 21;

void sendChannelDigits(radio::Link& link, int n) {
    send(link, static_cast<char>('0' + n / 10));
    send(link, static_cast<char>('0' + n % 10));
}

}  // namespace

void recallAllChannels(radio::Link& link, radio::Status& status, platform::TextScreen& screen, MemoryTable& table,
                       const TransferProgress& progress) {
    radio::LineHold hold(link);  // one long sequence
    screen.clear();
    screen.locate(10, 20);
    screen.print(RECALLING);
    screen.locate(12, 27);
    screen.print(PLEASE_WAIT);
    if (!status.inMemoryMode()) send(link, MEMORY_TUNE);
    send(link, '0');
    send(link, '0');
    bool stepped = false;
    std::array<bool, CHANNELS> seen{};
    int seenCount = 0;
    if (progress) progress(0, CHANNELS);
    for (int steps = 0; steps < MAX_READ_STEPS; ++steps) {
        radio::readCompleteStatus(link, status);
        const std::optional<int> c = status.channel;
        if (c == 0 && stepped) return;  // back at channel 00: every channel seen
        if (c) {
            table.setChannel(*c, MemoryChannel{status.ST_FREQ_MHZ, status.ST_FREQ_FRAC, status.ST_ALPHA_TAG,
                                               status.ST_MODE, status.ST_FILTER});
            if (!seen[static_cast<std::size_t>(*c)]) {
                seen[static_cast<std::size_t>(*c)] = true;
                ++seenCount;
                if (progress) progress(seenCount, CHANNELS);
            }
        }
        send(link, TUNE_UP);
        stepped = true;
    }
}

int channelsToLoad(const MemoryTable& table) {
    int count = 0;
    for (int n = 0; n < CHANNELS; ++n)
        if (!table.isEmpty(n)) ++count;
    return count;
}

std::optional<BadChannel> loadChannelsIntoRadio(radio::Link& link, platform::TextScreen& screen,
                                                const MemoryTable& table, const TransferProgress& progress) {
    radio::LineHold hold(link);  // one long sequence, with pauses in it
    screen.clear();
    // A channel the radio cannot take would leave the radio half loaded, or
    // key in a frequency it cannot tune (it keeps the VFO's then, and the
    // store saves that): the whole table is judged before the first command.
    if (const std::optional<BadChannel> bad = firstUnloadableChannel(table)) {
        screen.locate(REFUSAL_ROW, 1);
        screen.print("ERROR! channel " + std::to_string(bad->channel) + ": " + bad->problem);
        screen.newLine();
        link.standardPause();
        return bad;
    }
    send(link, CLEAR);
    const int total = channelsToLoad(table);
    int done = 0;
    if (progress) progress(0, total);
    for (int n = 0; n < CHANNELS; ++n) {
        if (table.isEmpty(n)) continue;
        const MemoryChannel& ch = table.channel(n);
        screen.locate(20, 20);
        screen.print(LOADING + numberForm(n));
        screen.newLine();

        // The check above holds the texts to the spaced digit form.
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
        if (progress) progress(++done, total);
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
