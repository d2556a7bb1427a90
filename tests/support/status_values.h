// status_values.h - decoded status values set straight by a test, for the
// case tables that name the radio's selection as the screen does ("A", "B",
// "MEM") and the auxiliary display as a selection.
#pragma once

#include <string_view>

#include "radio/status.h"

namespace paragon::test {

inline void setSelection(radio::Status& status, std::string_view vfo, radio::AuxDisplay aux = radio::AuxDisplay::TAG) {
    status.selection = vfo == "A"   ? radio::Selection::VFO_A
                       : vfo == "B" ? radio::Selection::VFO_B
                                    : radio::Selection::MEMORY;
    status.auxDisplay = aux;
    radio::deriveTexts(status);
}

}  // namespace paragon::test
