// The main screen and the browser page show one formatter's texts: for a
// table of frames, a garbled one among them, the offset the page is sent
// is what the main screen paints in its field.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "net/web_messages.h"
#include "platform/screen.h"
#include "radio/link.h"
#include "radio/status.h"
#include "shell/main_screen.h"
#include "support/fakes.h"

namespace paragon::shell {
namespace {

// The "offset" member of a state message, as sent.
std::string offsetSent(const radio::Status& status) {
    net::web::PageState state;
    state.status = status;
    const std::string text = net::web::formatState(state, 1);
    const std::string key = "\"offset\":\"";
    const auto at = text.find(key);
    if (at == std::string::npos) return "<none>";
    return text.substr(at + key.size(), text.find('"', at + key.size()) - at - key.size());
}

TEST(StatusFieldsAgreement, ThePageIsSentTheOffsetTheMainScreenShows) {
    const struct {
        const char* what;
        std::uint8_t selection, filterOffset;
        std::array<std::uint8_t, 5> ofsa, ofsb;
    } frames[] = {
        {"VFO A, offset on the receiver", 0x28, 0x44, {0, 1, 2, 0, 5}, {0, 0, 0, 0, 0}},
        {"VFO B, minus, both sides", 0x24, 0x46, {0, 9, 9, 9, 9}, {2, 0, 1, 5, 0}},
        {"garbled digits, wider than the field", 0x28, 0x46, {0, 12, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {"no offset", 0x08, 0x46, {0, 1, 0, 0, 0}, {0, 0, 0, 0, 0}},
    };
    for (const auto& f : frames) {
        SCOPED_TRACE(f.what);
        test::ScriptedPort port;
        test::CountingPauser pauser;
        platform::TextScreen screen;
        radio::Link link{port, screen, pauser, std::chrono::milliseconds(0)};
        radio::Status status;
        ImageOverlay splitMark = makeSplitMark();
        test::FrameFields values;
        values.selection = f.selection;
        values.filterOffset = f.filterOffset;
        values.ofsa = f.ofsa;
        values.ofsb = f.ofsb;
        port.frame = test::makeFrame(values);
        paintStatus(screen, link, status, splitMark);
        std::string sent = offsetSent(status);
        sent.resize(static_cast<std::size_t>(ui::MEMORY_CHANNEL_FIELD.width), ' ');
        EXPECT_EQ(sent, screen.text(ui::MEMORY_CHANNEL_FIELD.row, ui::MEMORY_CHANNEL_FIELD.col,
                                    ui::MEMORY_CHANNEL_FIELD.width));
    }
}

}  // namespace
}  // namespace paragon::shell
