// The trading days of a quote file: a day found by a search, and the index of every trading
// day of a file with where its lines start, built line by line or from the indexes of a file's
// segments (on the pool's threads), which answers the searches for a trading day without
// reading the file again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "input/read_result.h"
#include "input/segments.h"
#include "platform/platform.h"
#include "text/line_reader.h"

namespace stockscreen {

// Where the lines of a date end when that is not known: the end of the file.
inline constexpr std::uint64_t kToEndOfFile = ~std::uint64_t{0};

// A trading day found by a search of a quote file. So that its quotes need not be read again
// from the start of the file, the search also tells where the day's first line starts, and an
// index of the file's days also where its lines end; when it saw too many dates to keep track,
// it is not resumable. The offsets hold only in the version of the file searched: a name that
// opens another file now (a new version renamed over the old one) is read from the start, and
// the same file changed in place since is not read for the day at all.
struct TradingDay {
  std::uint32_t date = 0;
  bool resumable = false;
  std::uint64_t resumeOffset = 0;  // the start of the first line dated `date`
  platform::FileVersion file;      // the version of the file searched, when it is known
  // No line dated `date` starts at or after this offset.
  std::uint64_t linesEnd = kToEndOfFile;
};

// The trading days of a quote file and where the lines of each date start and end, so that the
// search for the first index date from any date of eight digits or more on is answered without
// reading the file again, and a day's quotes are read from its own lines. Dates of fewer digits
// are left out, since they come before all such. In a file whose lines are in date order each
// date's lines are one stretch; in any other file a date's first and last line may lie far
// apart, and everything between them is read for its quotes.
struct TradingDayIndex {
  struct Day {
    std::uint32_t date;
    std::uint64_t firstLine;  // the start of the first line dated `date`
    bool indexed;             // an index line has this date
    // No line dated `date` starts at or after this offset: the start of a line of another
    // date after the last one of `date`, or where the reading of the file ended.
    std::uint64_t linesEnd;
    std::string indexValue;  // of its first index line (indexValueOf), once indexed
  };
  static constexpr std::size_t kMaxDays = 1024;  // beyond, a file is not indexed

  std::vector<Day> days;                  // in the order of their first lines
  std::vector<std::uint32_t> indexDates;  // in the order of their first index lines
  bool gaveUp = false;                    // the file holds more dates than kMaxDays

  Day* findDay(std::uint32_t date);
  const Day* findDay(std::uint32_t date) const;

  // What findIndexDateOnOrAfter() finds from `from` on, resumable; false when `from` is below the
  // dates the index holds or the index gave up, so that the file must be searched.
  bool find(std::uint32_t from, std::optional<TradingDay>& found) const;

  // The day of the largest index date, resumable; false when the index gave up or holds no
  // index date, so that the file must be searched.
  bool findLargest(TradingDay& last) const;

  // The day of `date` with where its lines start and end, in `found`; false when the index gave
  // up or the date is one of fewer than eight digits, whose lines it does not know. A date
  // without lines is a day without quotes.
  bool findQuotesOf(std::uint32_t date, std::optional<TradingDay>& found) const;
};

// The index of a whole quote file, which gives up on a file of too many dates of eight digits
// or more; cannotRead when the file cannot be read.
ReadResult readTradingDayIndex(LineReader& reader, TradingDayIndex& index);

// The index of the whole open file `file`, read in segments (segments.h) on up to `readers`
// threads, and joined.
SegmentedRead readTradingDayIndexInSegments(ReadingPool& pool, platform::Handle file,
                                            TradingDayIndex& index,
                                            std::uint64_t segmentBytes = kSegmentBytes,
                                            unsigned readers = segmented::kSegmentReaders);

}  // namespace stockscreen
