// The reading of a trading day's quotes from a yearly quote file (YYYY.PRN): the code and price
// text of every quote line of the day, in file order, read from the start of the file or from
// where a search found the day's first line (trading_day_search.h), alone or in segments.
#pragma once

#include <cstdint>
#include <vector>

#include "input/read_result.h"
#include "input/rows.h"
#include "input/segments.h"
#include "platform/platform.h"
#include "text/line_reader.h"

namespace stockscreen {

class ReadingPool;

// Appends, in file order, the code and price text of every quote line dated `date`, from a
// reader positioned at the start of the file; cannotRead when the file cannot be read to its
// end.
ReadResult readQuotesOfDate(LineReader& reader, std::uint32_t date, std::vector<QuoteRow>& rows);

// The same from the reader's position on, where a line starts that is not the header.
ReadResult readQuotesFrom(LineReader& reader, std::uint32_t date, std::vector<QuoteRow>& rows);

// The same up to the line start `end`, where no line of the date starts at or after, on a
// reader freshly opened and positioned.
ReadResult readQuotesUpTo(LineReader& reader, std::uint64_t end, std::uint32_t date,
                          std::vector<QuoteRow>& rows);

// The same of the open file `file` in segments, from its start or from the line start `offset`.
SegmentedRead readQuotesOfDateInSegments(ReadingPool& pool, platform::Handle file,
                                         std::uint32_t date, std::vector<QuoteRow>& rows,
                                         std::uint64_t segmentBytes = kSegmentBytes);
SegmentedRead readQuotesFromInSegments(ReadingPool& pool, platform::Handle file,
                                       std::uint64_t offset, std::uint32_t date,
                                       std::vector<QuoteRow>& rows,
                                       std::uint64_t segmentBytes = kSegmentBytes);

}  // namespace stockscreen
