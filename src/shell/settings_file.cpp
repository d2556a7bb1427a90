// settings_file.cpp - see settings_file.h.
#include "settings_file.h"

#include <array>

namespace paragon::shell {

namespace {

// The result is a view into the caller's text, so nothing is copied. A carriage return is dropped
// only at the end, which lets lines ending in CR LF read like the others.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

struct BooleanWord {
    std::string_view word;
    bool value;
};
// Matched exactly, case included: "yes" is accepted, "Yes" is not.
constexpr std::array<BooleanWord, 8> BOOLEAN_WORDS = {{
    {"yes", true},
    {"no", false},
    {"true", true},
    {"false", false},
    {"on", true},
    {"off", false},
    {"1", true},
    {"0", false},
}};

// A setting's value as the option's apply() takes it: a flag becomes "1" or
// "0", anything else is kept as written.
std::string optionValue(const OptionRow& option, std::string_view value) {
    // An empty valueName marks a flag; only flags go through the word table.
    if (!option.valueName.empty()) return std::string(value);
    for (const BooleanWord& b : BOOLEAN_WORDS)
        if (b.word == value) return b.value ? "1" : "0";
    throw UsageError(std::string(option.name) + " takes yes or no, not '" + std::string(value) + "'");
}

}  // namespace

void applySettingsText(Options& options, std::string_view text, const std::string& fileName) {
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline gives npos; the whole rest is then taken, which ends the
        // loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

        const std::string where = fileName + ":" + std::to_string(lineNumber) + ": ";
        line = trim(line);
        // A # starts a comment only as the first character after blanks; later in a line it
        // belongs to the value.
        if (line.empty() || line.front() == '#') continue;
        // The first = splits the line, so a value may itself contain =.
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            throw UsageError(where + "'" + std::string(line) + "' is not of the form key = value");
        std::string key(trim(line.substr(0, eq)));
        std::string_view value = trim(line.substr(eq + 1));
        // Blanks were trimmed before the quotes come off, so " a " in quotes keeps its inner
        // blanks. The size check stops a lone quote from counting as both ends; it is reported
        // below.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        else if (!value.empty() && value.front() == '"')
            throw UsageError(where + "the value's closing double quote is missing");

        const OptionRow* option = findOption(key);
        if (option == nullptr || !option->inSettingsFile) {
            throw UsageError(where + (key.empty() ? std::string("a key is missing before '='")
                                                  : "'" + key +
                                                        "' is not a setting (the settings are the long "
                                                        "options of --print-config)"));
        }
        try {
            applyOption(options, *option, optionValue(*option, value), fileName + ":" + std::to_string(lineNumber));
        } catch (const UsageError& e) {
            // Adds the file and line, which optionValue() does not know. Settings from earlier
            // lines have already been applied by then.
            throw UsageError(where + e.what());
        }
    }
}

}  // namespace paragon::shell
