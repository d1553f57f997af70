// The dates of a run and the file names that follow from them: the target date, the reference
// date (the 1st or the 16th of the target month a year earlier), the two quote files, the
// stock list and the report file, all in the current directory. The reference trading day is
// the first index date in file order of the previous year's quote file that is not earlier than
// the reference date; QuoteFile::findTradingDayFrom() finds it (input/trading_day_search.cc, or
// from the index of trading days, input/day_index.cc), and a run without one stops. A range
// of days screens each trading day from its first to its last date in turn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace stockscreen {

struct FileNames {
  std::string currentQuoteFile;   // the target year's YYYY.PRN
  std::string previousQuoteFile;  // the year before's
  std::string reportFile;         // the target date in eight digits
  std::string csvFile;            // with --csv: the report's name and ".csv"
  std::string chartFile;          // with --chart: the report's name and ".svg"
  std::string stockList;          // AANDELEN.LST
};

// The target date given as the argument: its whole-number conversion, nothing else tested.
std::uint32_t targetDateOfArgument(const char* argument);

// Without an argument the target date is the largest date of the index lines (the last trading
// day) of the quote file named here: the one of the clock's year. The run driver searches it
// (QuoteFile::findLastTradingDay).
std::string quoteFileWithoutArgument(unsigned clockYear);

// The year of a target date, held in 16 bits as the quote files' names are formed from it.
std::uint16_t targetYearOf(std::uint32_t targetDate);

// The quote file of a year: "%04u.PRN".
std::string quoteFileName(std::uint32_t year);

FileNames fileNamesFor(std::uint32_t targetDate);

// The file that keeps how a range's days did, "%08u-%08u.csv" of its first and last day, set
// in `name`; with room for kFollowupNameBytes there it allocates nothing.
inline constexpr std::size_t kFollowupNameBytes = 32;
void followupFileName(std::uint32_t first, std::uint32_t last, std::string& name);

// True when `name` is a follow-up file of days from `first` to `last`: "%08u-%08u.csv" of two
// dates of that span, the first not after the second.
bool isFollowupFileWithin(std::string_view name, std::uint32_t first, std::uint32_t last);

// The days of a range from `from` to `to` are, for each year Y from the first date's to the
// last's, the dates of the index lines of Y's quote file that lie in the range and whose year
// is Y. Appends those of `indexDates`, the index dates read in the quote file of `year`.
void addRangeDays(std::uint32_t year, const std::vector<std::uint32_t>& indexDates,
                  std::vector<std::uint32_t>& days);

// Puts the days of a range in increasing order, each once.
void orderRangeDays(std::vector<std::uint32_t>& days);

// (year - 1) x 10000 + month x 100 + (day / 16) x 15 + 1, in unsigned 32-bit arithmetic.
std::uint32_t referenceDateOf(std::uint32_t targetDate);

}  // namespace stockscreen
