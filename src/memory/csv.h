// csv.h - the memory table as CSV, in the column layout the common
// memory-channel editors of the hobby read and write, with the crystal
// filter in a column of its own at the end:
//
//   Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,TStep,Skip,Comment,Filter
//   5,NET,14.250000,,0.000000,,88.5,88.5,023,NN,USB,5.00,,,2.4
//
// Export writes one row for each channel that is not empty, the frequency in
// MHz with six decimals, the tag without its trailing blanks, and neutral
// values in the columns the radio has no use for (no duplex or offset, no
// tone, 5 kHz step) so that those editors open the file as one of theirs.
// TUNE, the radio's carrier for a tuner, has no place in their mode list and
// is written as CW.
//
// Import finds its columns by the header's names (in any order and case,
// other columns ignored), reads the usual quoting (a field in double quotes
// may hold commas, line ends and doubled quotes), and maps what fits:
//  - Location 0..63, each at most once;
//  - Frequency in MHz, on the radio's 10 Hz steps, 0.1 to 29.99999 MHz;
//  - Mode USB, LSB, CW, AM, FM, RTTY, and the editors' narrow and reverse
//    forms of them (NFM, NAM, CWR, RTTYR);
//  - Filter 6.0, 2.4, 1.8, .50 or .25 kHz (also written 6, 0.5, 0.25, ...);
//    empty or no Filter column: the filter the mode is normally used with;
//  - Name: the first 7 characters as the radio's tag entry takes them
//    (letters in upper case, digits, a blank for anything else).
// A row that does not fit is reported with its line number and why, and
// taken no further; blank lines are skipped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "table.h"

namespace paragon::memory {

inline constexpr std::string_view CSV_HEADER =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,TStep,Skip,"
    "Comment,Filter";

struct CsvProblem {
    int line;  // where the row (or the header) begins, from 1
    std::string reason;
};

struct SkippedChannel {
    int channel;
    std::string reason;  // its texts are no frequency, mode or filter the radio has
};

struct CsvExport {
    std::string text;                     // header and rows, each line ended by CR LF
    std::vector<SkippedChannel> skipped;  // channels with no row
};
CsvExport exportCsv(const MemoryTable& table);

struct CsvImport {
    MemoryTable table;                 // the rows that fit; every other channel empty
    int rows = 0;                      // data rows read
    std::vector<CsvProblem> problems;  // one per row that does not fit (or the header)
};
CsvImport importCsv(std::string_view text);

}  // namespace paragon::memory
