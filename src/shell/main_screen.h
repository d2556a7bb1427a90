// main_screen.h - the main status screen: the version text, the status
// fields written over the background picture, and the large clock.
//
// paintStatus is the top of every pass of the main loop: the version text,
// then the complete status read, then every status field from the values
// just decoded. writeVersion and paintFields are its two halves, for the
// pass that has to show the last values without asking the radio. All of
// them write teletype output at fixed places, so they leave the cursor and
// the current colour where the last field put them; nothing else on the
// screen changes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "image_overlay.h"
#include "paragon_version.h"
#include "platform/devices.h"
#include "platform/screen.h"
#include "radio/link.h"
#include "radio/status.h"
#include "ui/main_fields.h"

namespace paragon::shell {

// The version text at row 22, column 67, black on light grey.
void writeVersion(platform::TextScreen& screen);

// The word SPLIT under the VFO field while the radio works split; the
// picture's own cells there otherwise.
inline constexpr const char* SPLIT_TEXT = "SPLIT";
inline ImageOverlay makeSplitMark() {
    return ImageOverlay(ui::SPLIT_FIELD.row, ui::SPLIT_FIELD.col, ui::SPLIT_FIELD.width);
}

// The number of the network server's clients, under the version, while any
// is connected: "NETWORK CLIENTS 3"; the picture's own cells otherwise.
inline constexpr const char* CLIENTS_TEXT = "NETWORK CLIENTS ";
inline ImageOverlay makeClientsField() {
    return ImageOverlay(ui::CLIENTS_FIELD.row, ui::CLIENTS_FIELD.col, ui::CLIENTS_FIELD.width);
}
void paintClientCount(platform::TextScreen& screen, std::size_t clients, ImageOverlay& field);

// The row the screen image leaves free for notices, one at a time, centred,
// yellow on red: the message of the last failure, or the notice of a silent
// radio. It goes at the next key, and the picture's cells come back.
inline constexpr int NOTICE_ROW = 24;
inline constexpr std::uint8_t NOTICE_ATTR = 0x4E;
inline constexpr const char* NO_REPLY_NOTICE = "NO REPLY FROM RADIO: ANY KEY RETRIES, X ENDS";
inline ImageOverlay makeNoticeRow() { return ImageOverlay(NOTICE_ROW, 1, platform::TextScreen::COLS); }

// The notice for a failure, at most one row long. The message comes from
// outside (device names, file names, the driver's words), so every byte but
// printable ASCII shows as "?": nothing in it can act on the terminal.
// While the radio is silent the notice also says how to go on; a time-out
// there is the plain NO_REPLY_NOTICE.
std::string failureNotice(std::string_view message, bool radioSilent, bool timedOut);

// Every status field from the decoded values as they stand: frequency,
// auxiliary display, memory channel or offset (light cyan), VFO, mode and
// filter (light green), and the split mark.
void paintFields(platform::TextScreen& screen, const radio::Status& status, ImageOverlay& splitMark);

// writeVersion, the complete status read, paintFields. A failure of the read
// leaves the fields as the last pass painted them.
void paintStatus(platform::TextScreen& screen, radio::Link& link, radio::Status& status, ImageOverlay& splitMark);

// The time of day in large digits on rows 4..6 from column 8, on a 12-hour
// dial, in light red over the current background.
void drawClock(platform::TextScreen& screen, platform::Clock& clock);

}  // namespace paragon::shell
