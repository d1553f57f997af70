// The readings of a yearly quote file (YYYY.PRN): its first line is a header; every further
// line is split at commas. An index line has field 1 "AEX" and its trading date in field 3; a
// quote line has the stock code in field 1, the date in field 3 and the price text in field 7.
// Beside the readings alone: the index of a file's trading days and the readings in segments on
// several threads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/rows.h"
#include "platform/platform.h"
#include "text/line_reader.h"

namespace stockscreen {

class ReadingPool;

// Each reading takes a reader positioned at the start of the file and returns false when the
// file cannot be read to its end.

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

// The largest date of all index lines, or 0 when there is none.
bool readLargestIndexDate(LineReader& reader, TradingDay& last);

// The first index date in file order that is not earlier than `from`; reading stops there.
bool findIndexDateOnOrAfter(LineReader& reader, std::uint32_t from,
                            std::optional<TradingDay>& found);

// Appends, in file order, the code and price text of every quote line dated `date`.
bool readQuotesOfDate(LineReader& reader, std::uint32_t date, std::vector<QuoteRow>& rows);

// The same from the reader's position on, where a line starts that is not the header.
bool readQuotesFrom(LineReader& reader, std::uint32_t date, std::vector<QuoteRow>& rows);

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
// or more; false when the file cannot be read.
bool readTradingDayIndex(LineReader& reader, TradingDayIndex& index);

// Readings of the open file `file` in segments on several threads, with the results of the
// readings above, this thread reading some of them and helpers of `pool` the others. Every
// segment reads the one open file by position, so that all of them read one version of it,
// whatever is renamed over its name. `read` appends them; `readAlone` appends nothing and
// leaves the file to the reading alone (it is no regular file, a segment could not be read on
// another thread, memory ran out on any thread, the index gave up, or the build has no fast
// paths); `readError` means that this thread could not read the file, as the reading alone
// would report. The largest index date is found only among dates of eight digits or more, and
// the last trading day is resumable. clang-format 14 cannot lay out an attribute between "enum
// class" and the name.
// clang-format off
enum class [[nodiscard]] SegmentedRead { read, readAlone, readError };
// clang-format on

// A segment is about `segmentBytes` long (tests choose small ones).
inline constexpr std::uint64_t kSegmentBytes = std::uint64_t{8} << 20;
SegmentedRead readTradingDayIndexInSegments(ReadingPool& pool, platform::Handle file,
                                            TradingDayIndex& index,
                                            std::uint64_t segmentBytes = kSegmentBytes);
SegmentedRead readLargestIndexDateInSegments(ReadingPool& pool, platform::Handle file,
                                             TradingDay& last,
                                             std::uint64_t segmentBytes = kSegmentBytes);
SegmentedRead readQuotesOfDateInSegments(ReadingPool& pool, platform::Handle file,
                                         std::uint32_t date, std::vector<QuoteRow>& rows,
                                         std::uint64_t segmentBytes = kSegmentBytes);
SegmentedRead readQuotesFromInSegments(ReadingPool& pool, platform::Handle file,
                                       std::uint64_t offset, std::uint32_t date,
                                       std::vector<QuoteRow>& rows,
                                       std::uint64_t segmentBytes = kSegmentBytes);

}  // namespace stockscreen
