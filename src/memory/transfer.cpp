// transfer.cpp - reading all channels back and loading the table into the
// radio; see transfer.h.
#include "transfer.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "display.h"
#include "radio/commands.h"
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

// A channel given a filter but no frequency (the editor allows it) has no
// character at some digit positions. The radio's frequency entry wants all
// nine keys; a missing digit goes as "0", the same digit the editor makes
// of every character that is not a digit.
char digitAt(const std::string& text, std::size_t position) {
    return position <= text.size() ? text[position - 1] : '0';
}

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

bool loadableMode(std::string_view modeText) {
    const std::optional<radio::Mode> mode = radio::modeFromText(modeText);
    return mode && !radio::modeLoadKeys(*mode).empty();
}

std::optional<int> firstUnloadableChannel(const MemoryTable& table) {
    for (int n = 0; n < CHANNELS; ++n)
        if (!table.isEmpty(n) && !loadableMode(table.channel(n).modeText)) return n;
    return std::nullopt;
}

int channelsToLoad(const MemoryTable& table) {
    int count = 0;
    for (int n = 0; n < CHANNELS; ++n)
        if (!table.isEmpty(n)) ++count;
    return count;
}

void loadChannelsIntoRadio(radio::Link& link, platform::TextScreen& screen, const MemoryTable& table,
                           const TransferProgress& progress) {
    radio::LineHold hold(link);  // one long sequence, with pauses in it
    screen.clear();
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

        send(link, FREQUENCY);
        for (std::size_t p : MHZ_DIGITS) send(link, digitAt(ch.mhzText, p));
        send(link, DECIMAL_POINT);
        for (std::size_t p : FRACTION_DIGITS) send(link, digitAt(ch.fractionText, p));
        link.standardPause();

        // RTTY goes in as CW, then the function form of the CW key.
        const std::optional<radio::Mode> mode = radio::modeFromText(ch.modeText);
        if (!loadableMode(ch.modeText)) {
            // A mode the load cannot select (TUNE, which the read brings in
            // from the radio, or any text from a file): stop here, with the
            // radio keeping what it got so far, and leave the operator in the
            // load/save menu with the whole table still there to correct or save.
            screen.print("ERROR! mode " + ch.modeText + " in line 9340");
            screen.newLine();
            link.standardPause();
            return;
        }
        for (char command : radio::modeLoadKeys(*mode)) send(link, command);
        link.standardPause();

        // A filter outside the five selects nothing, and a store then would
        // keep whatever filter the radio had: neither is sent.
        if (const std::optional<radio::Filter> filter = radio::filterFromText(ch.filterText)) {
            send(link, radio::filterKey(*filter));
            send(link, STORE);
            sendChannelDigits(link, n);
        }
        link.standardPause();

        typeAlphaTag(link, ch.alphaTag, false);
        if (progress) progress(++done, total);
    }
}

}  // namespace paragon::memory
