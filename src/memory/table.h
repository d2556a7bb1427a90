// table.h - the program's copy of the radio's 64 memory channels.
//
// Every value is text, in the form the status decode produces it or a file
// brought it: frequencies in spaced digit form (" 1 4", " 2 5 0 0 0"), a tag
// of up to 7 characters, the mode text and the filter text. A channel is
// empty exactly when its filterText is empty. Nothing checks a field when it
// is stored.
#pragma once

#include <array>
#include <string>

namespace paragon::memory {

inline constexpr int CHANNELS = 64;

struct MemoryChannel {
    std::string mhzText;
    std::string fractionText;
    std::string alphaTag;
    std::string modeText;
    std::string filterText;
    bool operator==(const MemoryChannel&) const = default;
};

enum class Field { mhzText, fractionText, alphaTag, modeText, filterText };

class MemoryTable {
public:
    const MemoryChannel& channel(int n) const;  // n in 0..63
    void setChannel(int n, const MemoryChannel& values);
    void setField(int n, Field field, const std::string& text);
    bool isEmpty(int n) const;
    bool operator==(const MemoryTable&) const = default;

private:
    std::array<MemoryChannel, CHANNELS> channels_{};
};

}  // namespace paragon::memory
