// settings_file.cpp - fuzz target: paragon.conf of whatever bytes the
// fuzzer gives.
//
// What must hold for any file: reading it ends, either with the settings
// applied or with one UsageError whose message begins with the file's name
// and a line number that is a line of the file; when it is read, every
// setting it changed names a line of the file as its origin, and the
// listing of --print-config can be made.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/options.h"
#include "shell/settings_file.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// The line number after "f:" at the start of a text, or 0.
int lineOf(std::string_view text) {
    if (text.substr(0, 2) != "f:") return 0;
    int n = 0;
    std::size_t i = 2;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && n < 1'000'000; ++i) n = n * 10 + (text[i] - '0');
    return i < text.size() && text[i] == ':' ? n : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    int lines = 0;
    for (std::size_t at = 0; at < text.size(); ++lines) {
        std::size_t nl = text.find('\n', at);
        at = nl == std::string_view::npos ? text.size() : nl + 1;
    }
    paragon::shell::Options options;
    try {
        paragon::shell::applySettingsText(options, text, "f");
    } catch (const paragon::shell::UsageError& e) {
        const int n = lineOf(e.what());
        check(n >= 1 && n <= lines);
        return 0;
    }
    for (const auto& [key, origin] : options.origin) {
        const int n = lineOf(origin + ":");
        check(n >= 1 && n <= lines);
    }
    check(!paragon::shell::configText(options).empty());
    return 0;
}
