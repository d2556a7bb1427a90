// commands.h - the radio's command characters and the command sequences
// shared by several callers.
//
// Every command is one character sent through Link::sendCommand (the
// character, a carriage return, then the acknowledgement). The table below is
// the radio's whole vocabulary towards us; the meaning after the function
// prefix "X" is noted where it differs.
#pragma once

#include <array>
#include <string_view>

#include "link.h"
#include "status.h"

namespace paragon::radio::cmd {

inline constexpr char RECALL = ':';  // X: unlock all channels
inline constexpr char UNLOCK = ';';  // X: start alpha tag entry
inline constexpr char STORE = '<';   // X: lock out all channels
inline constexpr char CLEAR = '=';
inline constexpr char VOICE = '>';      // X: extra voice swap
inline constexpr char FREQUENCY = '@';  // begins/ends a keyed frequency; ends a short alpha tag
inline constexpr char MEMORY_TUNE = 'A';
inline constexpr char AUX_DISPLAY = 'B';  // tag -> date -> time -> tag
inline constexpr char LOCK_OUT = 'D';     // X: clear the selected channel
inline constexpr char VFO_EQUAL = 'E';
inline constexpr char CHANGE_VFO = 'F';
inline constexpr char FAST_TUNE = 'G';
inline constexpr char RX_OFFSET = 'H';
inline constexpr char TX_OFFSET = 'I';
inline constexpr char SPLIT = 'J';
// "L" to "Q" select the modes, "R" to "V" the filters: see modes.h.
inline constexpr char DECIMAL_POINT = 'W';  // X: tuning step size
inline constexpr char FUNCTION = 'X';
inline constexpr char STEP_DOWN = 'Y';  // X: down one amateur band
inline constexpr char STEP_UP = 'Z';    // X: up one amateur band
inline constexpr char TUNE_UP = '[';    // memory mode: next channel
inline constexpr char TUNE_DOWN = ']';  // memory mode: previous channel

}  // namespace paragon::radio::cmd

namespace paragon::radio {

// TAG_CODE: letter A..Z (index 1..26, kept at 0..25) to the code of the
// command character that types it into an alpha tag on the radio.
inline constexpr std::array<int, 26> TAG_CODE = {76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 72, 73,
                                                 66, 62, 67, 63, 68, 59, 69, 60, 58, 70, 65, 75, 74};

// Keys in a typed frequency: at most its first seven characters, a point as
// "W", between two "@"; "=" first when the radio is on a memory channel.
void sendFrequencyText(Link& link, const Status& status, std::string_view typed);

// Brings the auxiliary display from the recorded selection to the wanted one
// with "B" commands, then records it.
void selectAuxDisplay(Link& link, Status& status, AuxDisplay wanted);

}  // namespace paragon::radio
