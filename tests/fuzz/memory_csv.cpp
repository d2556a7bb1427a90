// memory_csv.cpp - fuzz target: the CSV import over whatever bytes the
// fuzzer gives, and the export of whatever table those bytes make.
//
// What must hold for any input:
//  - the import ends; each problem names a line of the text (1 up to the
//    number of line ends + 1, where CR LF, LF and CR each end a line); with a usable header, every data row either
//    fills one channel or is one problem;
//  - every channel the import fills is in the radio's own form: the two
//    spaced-digit frequency texts of a frequency from 0.1 to 29.99999 MHz,
//    a 7-character tag of capitals, digits and blanks, one of the six modes
//    a load can select and one of the five filters;
//  - exporting the imported table and importing that again gives the same
//    table without a problem, and the same export bytes;
//  - a table of any texts (the input cut into fields) exports without harm:
//    each channel that is not empty is a row or a skipped channel, and the
//    rows import again without a problem.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "memory/csv.h"
#include "memory/table.h"

namespace {

using namespace paragon;

void check(bool ok) {
    if (!ok) std::abort();
}

bool spacedDigits(const std::string& text, std::size_t digits) {
    if (text.size() != 2 * digits) return false;
    for (std::size_t i = 0; i < text.size(); i += 2)
        if (text[i] != ' ' || text[i + 1] < '0' || text[i + 1] > '9') return false;
    return true;
}

bool radioForm(const memory::MemoryChannel& ch) {
    if (!spacedDigits(ch.mhzText, 2) || !spacedDigits(ch.fractionText, 5) || ch.alphaTag.size() != 7) return false;
    for (char c : ch.alphaTag)
        if (!(c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
    if (ch.mhzText == " 0 0" && ch.fractionText.substr(0, 2) == " 0") return false;  // below 0.1 MHz
    if (ch.mhzText > " 2 9") return false;
    const std::string_view modes[] = {"USB", "LSB", "CW", "AM", "FM", "RTTY"};
    const std::string_view filters[] = {"6.0", "2.4", "1.8", ".50", ".25"};
    bool mode = false, filter = false;
    for (auto m : modes) mode = mode || ch.modeText == m;
    for (auto f : filters) filter = filter || ch.filterText == f;
    return mode && filter;
}

int filled(const memory::MemoryTable& t) {
    int n = 0;
    for (int c = 0; c < memory::CHANNELS; ++c) n += t.isEmpty(c) ? 0 : 1;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const memory::CsvImport in = memory::importCsv(text);
    // CR LF, a lone LF and a lone CR each end a line.
    int lines = 1;
    for (std::size_t i = 0; i < text.size(); ++i)
        lines += text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) ? 1 : 0;
    for (const auto& p : in.problems) check(p.line >= 1 && p.line <= lines + 1);
    if (in.rows > 0) check(filled(in.table) + static_cast<int>(in.problems.size()) == in.rows);
    for (int c = 0; c < memory::CHANNELS; ++c)
        if (!in.table.isEmpty(c)) check(radioForm(in.table.channel(c)));

    const memory::CsvExport out = memory::exportCsv(in.table);
    check(out.skipped.empty());
    const memory::CsvImport again = memory::importCsv(out.text);
    check(again.problems.empty() && again.table == in.table);
    check(memory::exportCsv(again.table).text == out.text);

    // The input as the 320 field texts of a table, one field a line.
    memory::MemoryTable any;
    std::string_view rest = text;
    for (int c = 0; c < memory::CHANNELS && !rest.empty(); ++c) {
        std::string fields[5];
        for (std::string& f : fields) {
            std::size_t nl = rest.find('\n');
            f = std::string(rest.substr(0, nl));
            rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
        }
        any.setChannel(c, {fields[0], fields[1], fields[2], fields[3], fields[4]});
    }
    const memory::CsvExport anyOut = memory::exportCsv(any);
    const memory::CsvImport anyIn = memory::importCsv(anyOut.text);
    check(anyIn.problems.empty());
    check(filled(anyIn.table) + static_cast<int>(anyOut.skipped.size()) == filled(any));
    return 0;
}
