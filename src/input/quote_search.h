// The readings of a yearly quote file (YYYY.PRN) from a line reader: the searches for a trading
// day and the quotes of a day, each alone and in segments on several threads. The lines'
// fields are those of quote_line.h; the index of a file's trading days is that of day_index.h;
// quote_file.h runs these readings in their order of fallback.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/day_index.h"
#include "input/read_result.h"
#include "input/rows.h"
#include "platform/platform.h"
#include "text/line_reader.h"

namespace stockscreen {

class ReadingPool;

// Each reading takes a reader positioned at the start of the file and returns cannotRead when
// the file cannot be read to its end.

// The largest date of all index lines, or 0 when there is none.
ReadResult readLargestIndexDate(LineReader& reader, TradingDay& last);

// The first index date in file order that is not earlier than `from`; reading stops there.
ReadResult findIndexDateOnOrAfter(LineReader& reader, std::uint32_t from,
                                  std::optional<TradingDay>& found);

// Appends, in file order, the code and price text of every quote line dated `date`.
ReadResult readQuotesOfDate(LineReader& reader, std::uint32_t date, std::vector<QuoteRow>& rows);

// The same from the reader's position on, where a line starts that is not the header.
ReadResult readQuotesFrom(LineReader& reader, std::uint32_t date, std::vector<QuoteRow>& rows);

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
