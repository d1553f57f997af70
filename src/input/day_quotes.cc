// The reading of a day's quotes, alone or in segments. A line in the usual shape is judged by
// the key of its date (quote_line.h); any other goes to the exact reading. Before that, the date
// prefilter passes over whole stretches of lines that cannot hold the day's date.
#include "input/day_quotes.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include "input/line_scan.h"
#include "input/quote_line.h"

namespace stockscreen {

namespace {

// The reading of the quotes of `date`, reserving `firstRows` at the first quote.
class DayQuotes {
 public:
  DayQuotes(std::uint32_t date, std::size_t firstRows, std::vector<QuoteRow>& rows)
      : date_(date),
        plainDate_(dateKeyOf(date)),
        linesToJudge_(datesOn(date)),
        firstRows_(firstRows),
        rows_(rows) {}

  // Takes the line's quote when it is one of the day; the reading goes on to the end.
  bool judge(LineReader& /*reader*/, std::string_view line) {
    std::uint64_t plain = dateKey(line);
    if (plain == 0) {
      takeQuoteOfDate(line, date_, firstRows_, rows_);
    } else if (plain == plainDate_) {
      takePlainQuote(line, firstRows_, rows_);
    }
    return true;
  }

  const DateRunRange& linesToJudge() const { return linesToJudge_; }

 private:
  const std::uint32_t date_;
  const std::uint64_t plainDate_;
  const DateRunRange linesToJudge_;
  const std::size_t firstRows_;
  std::vector<QuoteRow>& rows_;
};

ReadResult readQuotesReserving(LineReader& reader, std::uint32_t date, std::size_t firstRows,
                               std::vector<QuoteRow>& rows) {
  DayQuotes quotes(date, firstRows, rows);
  return scanLines(reader, quotes);
}

// The rows a reading reserves from `bytes` before the end of the file: no more than its lines
// may fill.
std::size_t firstRowsOf(std::uint64_t bytes) {
  return static_cast<std::size_t>(
      std::min<std::uint64_t>(kFirstRows, bytes / kLeastQuoteLineBytes + 1));
}

// Appends the rows of the segments in file order; the rows of a single segment with any move
// as a whole.
void joinRows(std::vector<std::vector<QuoteRow>>& parts, std::vector<QuoteRow>& rows) {
  std::size_t filled = 0, total = 0;
  for (const std::vector<QuoteRow>& part : parts) {
    if (!part.empty()) ++filled;
    total += part.size();
  }
  for (std::vector<QuoteRow>& part : parts) {
    if (filled == 1 && rows.empty() && !part.empty()) {
      rows = std::move(part);
      return;
    }
  }
  rows.reserve(rows.size() + total);
  for (std::vector<QuoteRow>& part : parts) {
    rows.insert(rows.end(), std::make_move_iterator(part.begin()),
                std::make_move_iterator(part.end()));
  }
}

// The quotes of `date` of the open file `file` from the line start `from` on, in segments;
// with a `header` first, the first segment reads that first.
SegmentedRead readQuotesInSegments(ReadingPool& pool, platform::Handle file, std::uint64_t from,
                                   bool header, std::uint32_t date, std::vector<QuoteRow>& rows,
                                   std::uint64_t segmentBytes) {
  const std::size_t firstRows = firstRowsOf(segmentBytes);
  auto read = [date, firstRows, header](LineReader& reader, std::vector<QuoteRow>& part,
                                        bool first) {
    auto readFrom = [&] { return readQuotesReserving(reader, date, firstRows, part); };
    return first && header ? readAfterHeader(reader, readFrom) : readFrom();
  };
  std::vector<std::vector<QuoteRow>> parts;
  SegmentedRead ended = segmented::readInSegments(pool, file, from, segmentBytes, read, parts);
  if (ended == SegmentedRead::read) joinRows(parts, rows);
  return ended;
}

}  // namespace

ReadResult readQuotesOfDate(LineReader& reader, std::uint32_t date, std::vector<QuoteRow>& rows) {
  return readAfterHeader(reader, [&] { return readQuotesFrom(reader, date, rows); });
}

ReadResult readQuotesFrom(LineReader& reader, std::uint32_t date, std::vector<QuoteRow>& rows) {
  // A small file reserves no more rows than its lines may fill.
  std::size_t firstRows = kFirstRows;
  std::optional<std::uint64_t> size = platform::regularFileSizeOf(reader.handle());
  if (size && *size >= reader.offset()) firstRows = firstRowsOf(*size - reader.offset());
  return readQuotesReserving(reader, date, firstRows, rows);
}

ReadResult readQuotesUpTo(LineReader& reader, std::uint64_t end, std::uint32_t date,
                          std::vector<QuoteRow>& rows) {
  reader.limitTo(end);
  const std::uint64_t from = std::min(reader.offset(), end);
  return readQuotesReserving(reader, date, firstRowsOf(end - from), rows);
}

SegmentedRead readQuotesOfDateInSegments(ReadingPool& pool, platform::Handle file,
                                         std::uint32_t date, std::vector<QuoteRow>& rows,
                                         std::uint64_t segmentBytes) {
  return readQuotesInSegments(pool, file, 0, true, date, rows, segmentBytes);
}

SegmentedRead readQuotesFromInSegments(ReadingPool& pool, platform::Handle file,
                                       std::uint64_t offset, std::uint32_t date,
                                       std::vector<QuoteRow>& rows, std::uint64_t segmentBytes) {
  return readQuotesInSegments(pool, file, offset, false, date, rows, segmentBytes);
}

}  // namespace stockscreen
