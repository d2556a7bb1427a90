// status.cpp - fuzz target: the status read and its decoding over a radio
// that sends whatever the fuzzer gives, one read after another until the
// bytes run out.
//
// What must hold for any bytes: a read either ends with a frame or fails
// with a Failure (the bytes ran out, or a radio stuck on "A"); a frame is
// exactly the last 36 bytes taken, none of its first seven an "A"; the
// request is never sent more often than the restart rule allows; every
// decoded value is one the screen has a place for, and the typed values
// agree with the texts painted from them. Traced, as --trace does: every
// trace line is one line, and the received bytes on the "recv" lines, read
// back from their hex, are exactly the bytes taken.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"
#include "platform/screen.h"
#include "platform/tracing_port.h"
#include "radio/link.h"
#include "radio/status.h"
#include "support/fakes.h"

namespace {

using namespace paragon;

// A radio port that answers every read with the next fuzz byte.
class FeedPort : public platform::Port {
public:
    explicit FeedPort(std::string_view bytes) : bytes_(bytes) {}
    void write(std::string_view bytes) override {
        requests += static_cast<int>(std::count(bytes.begin(), bytes.end(), radio::STATUS_REQUEST));
    }
    // The fuzz bytes are all what the radio sends after the request: none of
    // them is there before it to be discarded.
    void discardInput() override {}
    std::uint8_t readByte() override {
        if (next_ == bytes_.size()) throw platform::Failure(platform::DEVICE_TIMEOUT, "fuzz: no more bytes");
        taken.push_back(bytes_[next_]);
        return static_cast<std::uint8_t>(bytes_[next_++]);
    }
    int requests = 0;
    std::string taken;

private:
    std::string_view bytes_;
    std::size_t next_ = 0;
};

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "status fuzz: %s\n", what);
        std::abort();
    }
}

bool oneOf(const std::string& s, std::initializer_list<std::string_view> values) {
    return std::find(values.begin(), values.end(), s) != values.end();
}

bool spacedDigits(const std::string& s, int count) {
    // count blanks, each followed by one to three decimal digits
    int groups = 0;
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] != ' ') return false;
        std::size_t j = i + 1;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
        if (j == i + 1 || j - i - 1 > 3) return false;
        ++groups;
        i = j;
    }
    return groups == count;
}

void checkDecoded(const radio::Status& s, const std::string& modeBefore) {
    require(oneOf(s.ST_VFO, {"A", "B", "MEM"}), "ST_VFO");
    require(oneOf(s.ST_FILTER, {"6.0", "2.4", "1.8", ".50", ".25"}), "ST_FILTER");
    require(s.ST_MODE == modeBefore || oneOf(s.ST_MODE, {"TUNE", "CW", "USB", "LSB", "AM", "FM", "RTTY"}), "ST_MODE");
    require(spacedDigits(s.ST_FREQ_MHZ, 2), "ST_FREQ_MHZ");
    require(spacedDigits(s.ST_FREQ_FRAC, 5), "ST_FREQ_FRAC");
    require(s.ST_ALPHA_TAG.size() == 7, "ST_ALPHA_TAG length");
    require(!s.ST_MEMCH.empty() && s.ST_MEMCH.size() <= 2, "ST_MEMCH");
    // The typed values agree with the texts painted from them.
    require(s.known(), "selection after a decode");
    require(s.ST_VFO == (s.inMemoryMode()                         ? "MEM"
                         : s.selection == radio::Selection::VFO_A ? "A"
                                                                  : "B"),
            "ST_VFO against the selection");
    require(!(s.split && s.inMemoryMode()), "split in memory mode");
    require(!s.channel || (*s.channel >= 0 && *s.channel < radio::MEMORY_CHANNELS), "channel");
    require(s.frequencyHz >= 0 && s.frequencyHz % 10 == 0, "frequency in 10 Hz steps");
    require(s.ST_FILTER == radio::filterText(s.filter), "ST_FILTER against the filter");
    require(!s.mode || s.ST_MODE == radio::modeText(*s.mode), "ST_MODE against the mode");
    require(s.auxDisplay.has_value(), "the auxiliary display after a decode");
    require(!s.offsetSide || *s.offsetSide < 16, "offset side a hex digit");
}

// The bytes of the trace's recv lines, from their hex.
std::string receivedInTrace(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        require(!line.empty() && line.back() == '\n' && line.find('\n') == line.size() - 1, "a trace line is one line");
        if (line.size() < 17 || line.compare(10, 4, "recv") != 0) continue;
        for (std::size_t i = 17; i + 1 < line.size() && line[i] != ' '; i += 3)
            bytes.push_back(static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    FeedPort port(bytes);
    test::MemoryTrace trace;
    std::optional<platform::TracingPort> traced(std::in_place, port, trace);
    platform::TextScreen screen;
    test::CountingPauser pauser;
    radio::Link link(*traced, screen, pauser, std::chrono::milliseconds(0), &*traced);
    radio::Status status;
    auto checkTrace = [&] {
        traced.reset();  // the bytes still gathered are written
        require(receivedInTrace(trace.lines) == port.taken, "the trace's received bytes are the bytes taken");
    };

    for (;;) {
        const std::size_t takenBefore = port.taken.size();
        const int requestsBefore = port.requests;
        const std::string modeBefore = status.ST_MODE;
        try {
            radio::readStatus(link, status);
        } catch (const platform::Failure& f) {
            require(f.number() == platform::DEVICE_TIMEOUT || f.number() == platform::DEVICE_IO_ERROR,
                    "unexpected failure number");
            if (f.number() == platform::DEVICE_IO_ERROR)
                require(port.requests - requestsBefore == radio::MAX_STATUS_RESTARTS + 1,
                        "gave up before the restart limit");
            require(port.requests - requestsBefore <= radio::MAX_STATUS_RESTARTS + 1, "too many requests");
            checkTrace();
            return 0;
        }
        const std::string taken = port.taken.substr(takenBefore);
        require(port.requests - requestsBefore <= radio::MAX_STATUS_RESTARTS + 1, "too many requests");
        require(taken.size() >= radio::FRAME_LENGTH, "frame from fewer than 36 bytes");
        const std::string tail = taken.substr(taken.size() - radio::FRAME_LENGTH);
        require(std::equal(tail.begin(), tail.end(), status.frame.begin(),
                           [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }),
                "frame is not the last 36 bytes read");
        require(tail.substr(0, 7).find(radio::ACCEPTED_ACK) == std::string::npos, "an \"A\" among bytes 1..7");
        for (int i = 0; i < 5; ++i) {
            require(status.OFSA[i] == status.frame[13 + i], "OFSA");
            require(status.OFSB[i] == status.frame[18 + i], "OFSB");
        }
        radio::decodeStatus(status);
        checkDecoded(status, modeBefore);
        traced->note(radio::statusNote(status));
    }
}
