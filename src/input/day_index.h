// The trading days of a quote file: a day found by a search, and the index of every trading
// day of a file with where its lines start, built line by line or from the indexes of a file's
// segments (on the pool's threads), which answers the searches for a trading day without
// reading the file again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "input/read_result.h"
#include "input/segments.h"
#include "platform/platform.h"
#include "text/line_reader.h"

namespace stockscreen {

// A trading day found by a search of a quote file. So that its quotes need not be read again
// from the start of the file, the search also tells where the day's first line starts; when it
// saw too many dates to keep track, it is not resumable. The offset holds only in the file
// searched: a name that opens another file now (a new version renamed over the old one) is
// read from the start.
struct TradingDay {
  std::uint32_t date = 0;
  bool resumable = false;
  std::uint64_t resumeOffset = 0;  // the start of the first line dated `date`
  platform::FileIdentity file;     // the file searched, when it is known
};

// The trading days of a quote file and where the lines of each date start, so that the search
// for the first index date from any date of eight digits or more on is answered without
// reading the file again. Dates of fewer digits are left out, since they come before all such.
struct TradingDayIndex {
  struct Day {
    std::uint32_t date;
    std::uint64_t firstLine;  // the start of the first line dated `date`
    bool indexed;             // an index line has this date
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
};

// The index of a whole quote file, which gives up on a file of too many dates of eight digits
// or more; cannotRead when the file cannot be read.
ReadResult readTradingDayIndex(LineReader& reader, TradingDayIndex& index);

// The index of the whole open file `file`, read in segments (segments.h) and joined.
SegmentedRead readTradingDayIndexInSegments(ReadingPool& pool, platform::Handle file,
                                            TradingDayIndex& index,
                                            std::uint64_t segmentBytes = kSegmentBytes);

}  // namespace stockscreen
