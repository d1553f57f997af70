// The tests' model of what the tool prints: every console line a run can print, as in the
// manual's table of messages, and the texts of --help and --version. The end-to-end tests and
// the whole-run fuzz target hold every console against it, so a new message goes here too.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace stockscreen::testing {

// Each line without its line end, in the run driver's format: "%s" stands for any text (a
// file name, a stock's name or code), "%u" for a number, "%8u" for one right-aligned in 8 columns,
// "%04u" and "%08u" for a number of at least 4 or 8 digits. Add a message's line here when the run
// driver gets one.
// clang-format off
inline constexpr std::string_view kConsoleLines[] = {
    // Progress.
    "Searching last trading day in %s",
    "Searching %8u in %s",
    "Loading stock data from %s",
    "Loading quotes from %s",
    "Performing data checks and calculations",
    "Sorting",
    "*** Skipped: %s",
    "Already existing file %s will be deleted.",
    "",  // before the report's "File ... is being created"
    "File %s is being created",  // the report, the CSV file and the chart
    // The ends of a run.
    "Error: only YYYYMMDD can be used as an argument",
    "Error: option %s must come before the date or --from",
    "Error: file %s does not exist",
    "Error: cannot open file %s",
    "Error: cannot read file %s",
    "Error: no trading day on or after %8u in %s",
    "Error: cannot allocate enough memory",
    "Error: cannot alocate enough memory",
    "*** New: %s",
    "*** Add to %s!",
    "Error (SYS%04u): cannot delete file %s",
    "Error: cannot write file %s",  // the report, the CSV file, the chart, the follow-up file
    // The arguments of a range of days (--from).
    "Error: --from needs a date YYYYMMDD",
    "Error: %s is not a date YYYYMMDD of eight digits",
    "Error: the range's first date %08u is after its last date %08u",
    "Error: no trading day from %08u to %08u",
    "Error: file %s is not a regular file, and a range reads it more than once",
    "Older follow-up file %s was left alone",
    // What became of every day of a range, after its days and its follow-up file.
    "Range %08u to %08u: trading days %u, reports written %u",
    "No report for %08u: %s",  // the day's first "Error" or "*** New:" line
    // The options of a range's horizons and picks (--horizons, --picks).
    "Error: --horizons needs trading days such as 5,20,60",
    "Error: --horizons %s: a horizon is a number of trading days from 1 to 1000",
    "Error: --horizons %s: each horizon must be longer than the one before",
    "Error: --horizons %s: at most 8 horizons",
    "Error: --picks and --horizons are options of a range, with --from",
};
// clang-format on

// The texts that --help and --version print instead of a run, with LF line ends (constants,
// ready before any other file's).
extern const std::string_view kUsageText;
extern const std::string_view kVersionText;

// The summary that a range from `from` to `to` (eight digits each) prints after its days' lines
// and its follow-up file's, from the console of each of its trading days run alone (CR LF line
// ends), in day order. A day wrote its report when it printed "File DAY is being created" and
// no "Error: cannot write file DAY" after it; a day without one is named with its first line
// that starts with "Error" or "*** New:".
std::string rangeSummaryOf(const std::string& from, const std::string& to,
                           const std::vector<std::pair<std::string, std::string>>& days);

// A range's console cut before its summary (its last line that starts with "Range "), and the
// summary; the whole console and nothing when it has none.
std::pair<std::string, std::string> splitRangeSummary(const std::string& out);

// True when `line` (without its line end) reads as one of kConsoleLines.
bool isConsoleLine(std::string_view line);

// True when `out`, with CR LF line ends, is the usage, the version, or lines each of which is
// one of kConsoleLines.
bool isKnownConsole(std::string_view out);

}  // namespace stockscreen::testing
