// popups.h - the main screen's pop-ups and what each needs. One module per
// pop-up; each opens its windows, runs its menu or entry, sends its commands
// and closes its windows again before it returns, so that the main loop's
// next pass reads and paints the status. A failure leaves the windows open.
// When its window is refused ("TOO MANY WINDOWS!"), a pop-up returns at once
// without reading a key or sending anything.
#pragma once

#include <cstdint>

#include "platform/devices.h"
#include "platform/screen.h"
#include "radio/link.h"
#include "radio/status.h"
#include "windows.h"

namespace paragon::ui {

struct PopupContext {
    platform::TextScreen& screen;
    platform::Keyboard& keyboard;
    WindowStack& windows;
    radio::Link& link;
    radio::Status& status;
};

void openFrequencyPopup(PopupContext& ctx);                     // F1
void openModePopup(PopupContext& ctx);                          // F2
void openFilterPopup(PopupContext& ctx);                        // F3
void openRatePopup(PopupContext& ctx, std::int16_t& VFO_RATE);  // F4
void openAuxDisplayPopup(PopupContext& ctx);                    // F5
void openVfoPopup(PopupContext& ctx);                           // F6
void openAuxFunctionsPopup(PopupContext& ctx);                  // F8

}  // namespace paragon::ui
