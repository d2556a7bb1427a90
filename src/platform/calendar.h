// calendar.h - the date and time of day, for the simulated radio's own
// clock (its status frame carries a date and a time), and the UTC time as
// the program's files stamp it and read it back.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace paragon::platform {

struct DateTime {
    int year = 2000;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;   // 0..23
    int minute = 0;
    int second = 0;
};

class Calendar {
public:
    virtual ~Calendar() = default;
    virtual DateTime now() = 0;
};

// The computer's local date and time.
class SystemCalendar : public Calendar {
public:
    DateTime now() override;
};

// Now in UTC, as the server's log and the wire trace's header write it:
// "2026-12-24 05:08:38 UTC".
std::string utcText();
// A time in the same form, to the second, and back: none for a text not in
// exactly that form or naming no such time.
std::string utcText(std::chrono::system_clock::time_point t);
std::optional<std::chrono::system_clock::time_point> parseUtcText(std::string_view text);

}  // namespace paragon::platform
