// The status as a script reads it, and frequencies and filters as scripts
// and people write them.
#include <gtest/gtest.h>

#include "radio/status_report.h"

namespace paragon::radio {
namespace {

// Mode and filter are the same for every caller, and split keeps its default until the caller sets
// it.
Status statusOf(Selection sel, std::int64_t hz, std::optional<int> channel, std::string tag) {
    Status s;
    s.selection = sel;
    s.frequencyHz = hz;
    s.mode = Mode::RTTY;
    s.filter = Filter::KHZ_0_50;
    s.channel = channel;
    s.ST_ALPHA_TAG = std::move(tag);
    return s;
}

TEST(StatusReport, LineAndJson) {
    // The channel is 0 here on purpose: on a VFO the line leaves it out and the JSON gives null,
    // even though the status holds a number. The seven blanks of the tag are trimmed to an empty
    // one.
    Status vfo = statusOf(Selection::VFO_B, 7'030'000, 0, "       ");
    vfo.split = true;
    EXPECT_EQ(statusLine(vfo), "7.030000 MHz RTTY .50 kHz VFO B split on tag \"\"");
    EXPECT_EQ(statusJson(vfo),
              "{\"frequency_hz\":7030000,\"mode\":\"RTTY\",\"filter\":\".50\",\"passband_hz\":500,"
              "\"selection\":\"VFO B\",\"channel\":null,\"split\":true,\"tag\":\"\"}");

    // A tag with a quote, a control byte and a PC character.
    Status mem = statusOf(Selection::MEMORY, 100'000, 12, std::string("A\"\x01\x9c \\  ", 7));
    mem.mode.reset();
    EXPECT_EQ(statusLine(mem), "0.100000 MHz unknown .50 kHz CHANNEL 12 split off tag \"A\"\u263A\u00A3 \\\"");
    EXPECT_EQ(statusJson(mem),
              "{\"frequency_hz\":100000,\"mode\":null,\"filter\":\".50\",\"passband_hz\":500,"
              "\"selection\":\"MEMORY\",\"channel\":12,\"split\":false,"
              "\"tag\":\"A\\\"\\u0001\u00A3 \\\\\"}");
}

// The fraction counts as millionths, so ".1355" is 135,500 Hz. A seventh decimal is refused, not
// rounded, and so are signs, exponents, blanks and a lone point.
TEST(StatusReport, MegahertzAndFiltersAsWritten) {
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"14.250", 14'250'000},
        {"7", 7'000'000},
        {".1355", 135'500},
        {"29.999990", 29'999'990},
        {"0.000001", 1},
        {"14.2500001", {}},
        {"-7", {}},
        {"1e6", {}},
        {" 7", {}},
        {"", {}},
        {".", {}},
        {"7.0.1", {}},
        {"1234567890", {}},
    };
    for (const auto& [text, hz] : cases) EXPECT_EQ(parseMegahertz(text), hz) << text;
    EXPECT_EQ(megahertzText(29'999'990), "29.999990");

    EXPECT_EQ(parseFilter("2.4"), Filter::KHZ_2_4);
    EXPECT_EQ(parseFilter("6"), Filter::KHZ_6_0);
    EXPECT_EQ(parseFilter("0.5"), Filter::KHZ_0_50);
    EXPECT_EQ(parseFilter(".25"), Filter::KHZ_0_25);
    // Spellings of equal value match, as "6" and "0.5" do above, but a width that no filter has is
    // refused and not moved to the nearest, as nearestFilter would do.
    EXPECT_FALSE(parseFilter("2.5"));
    EXPECT_FALSE(parseFilter("2400"));
}

}  // namespace
}  // namespace paragon::radio
