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

// Every status field from the decoded values as they stand: frequency,
// auxiliary display, memory channel or offset (light cyan), VFO, mode and
// filter (light green), and the split mark.
void paintFields(platform::TextScreen& screen, const radio::Status& status, ImageOverlay& splitMark);

// writeVersion, the complete status read, paintFields. A failure of the read
// leaves the fields as the last pass painted them.
void paintStatus(platform::TextScreen& screen, radio::Link& link, radio::Status& status,
                 ImageOverlay& splitMark);

// The time of day in large digits on rows 4..6 from column 8, on a 12-hour
// dial, in light red over the current background.
void drawClock(platform::TextScreen& screen, platform::Clock& clock);

}  // namespace paragon::shell
