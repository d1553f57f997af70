// The searches of a yearly quote file (YYYY.PRN) for trading days, an index line's dates:
// the last one, the first one on or after a date, and all of them between two dates. Each notes
// where the day's first line starts (resume_notes.h), so that its quotes are read from there; the
// last one is also found from the index of the file's trading days read in segments (day_index.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "input/day_index.h"
#include "input/read_result.h"
#include "input/segments.h"
#include "platform/platform.h"
#include "text/line_reader.h"

namespace stockscreen {

class ReadingPool;

// Each search takes a reader positioned at the start of the file and returns cannotRead when
// the file cannot be read as far as the search reads.

// The largest date of all index lines, or 0 when there is none.
ReadResult readLargestIndexDate(LineReader& reader, TradingDay& last);

// The first index date in file order that is not earlier than `from`; reading stops there.
ReadResult findIndexDateOnOrAfter(LineReader& reader, std::uint32_t from,
                                  std::optional<TradingDay>& found);

// The dates of all index lines in file order that lie from `from` to `to`, read as the search
// for the largest index date reads them; repeated dates stay repeated.
ReadResult readIndexDatesBetween(LineReader& reader, std::uint32_t from, std::uint32_t to,
                                 std::vector<std::uint32_t>& dates);

// The value of the first index line of each date from `from` to `to`, in the order of those
// first lines (indexValueOf).
struct IndexValue {
  std::uint32_t date = 0;
  std::string value;
};
ReadResult readIndexValuesBetween(LineReader& reader, std::uint32_t from, std::uint32_t to,
                                  std::vector<IndexValue>& values);

// The largest index date of the open file `file`, read in segments; it is found only among
// dates of eight digits or more, and is resumable.
SegmentedRead readLargestIndexDateInSegments(ReadingPool& pool, platform::Handle file,
                                             TradingDay& last,
                                             std::uint64_t segmentBytes = kSegmentBytes);

}  // namespace stockscreen
