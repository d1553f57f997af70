// The searches for a trading day, the reading of a day's quotes, and the readings in segments.
// Every line is first given the quick look of quote_line.h, which can only rule it out, and
// anything else goes to the exact reading with field splitting, so the results never depend
// on it. Before that, the date prefilter passes over whole stretches of lines that cannot hold
// a date a reading looks for.
#include "input/quote_search.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <utility>

#include "input/date_skip.h"
#include "input/quote_line.h"
#include "input/segments.h"
#include "platform/compiler.h"
#include "platform/platform.h"
#include "text/fields.h"
#include "threads/pool.h"

namespace stockscreen {

namespace {

// Dates whose first line a search for a trading day notes, at most; beyond, the quotes of the
// day are read from the start of the file.
constexpr std::size_t kMaxOpenDates = 64;

// The first line of each date from some date on that a search has seen, so that the quotes of
// the day it finds can be read from that day's first line. It gives up beyond kMaxOpenDates.
class FirstLines {
 public:
  // True when the line is a further one of the date noted last, which changes nothing unless
  // it may be an index line; `plain` is its dateKey.
  bool isFurtherLine(std::uint64_t plain, std::string_view line) const {
    return plain != 0 && plain == plainLatest_ && line[0] != 'A';
  }

  // Notes the line of `date` that starts at `offset`, unless that date has an earlier line;
  // `plain` is its dateKey.
  void note(std::uint32_t date, std::uint64_t offset, std::uint64_t plain) {
    plainLatest_ = plain;
    if (!open_ || find(date)) return;
    if (dates_.size() == kMaxOpenDates) {
      open_ = false;
      dates_.clear();
      return;
    }
    dates_.push_back(FirstLine{date, offset});
  }

  // Forgets the dates before `date`.
  void dropBefore(std::uint32_t date) {
    std::erase_if(dates_, [&](const FirstLine& line) { return line.date < date; });
    plainLatest_ = 0;
  }

  // Where the day's lines start, when known.
  std::optional<std::uint64_t> find(std::uint32_t date) const {
    for (const FirstLine& line : dates_) {
      if (line.date == date) return line.offset;
    }
    return std::nullopt;
  }

  bool open() const { return open_; }

 private:
  struct FirstLine {
    std::uint32_t date;
    std::uint64_t offset;
  };

  bool open_ = kFastPaths;
  std::vector<FirstLine> dates_;
  std::uint64_t plainLatest_ = 0;  // the plain date of the line noted last, or 0
};

// The search for the first index line dated `from` or later. The lines dated `from` or later
// before it are noted, since one of those dates is the day found.
class TradingDaySearch {
 public:
  explicit TradingDaySearch(std::uint32_t from) : from_(from), plainFrom_(dateKeyOf(from)) {}

  // Judges one line after the header; returns false once it is the index line sought, which
  // ends the search.
  bool judge(LineReader& reader, std::string_view line) {
    std::uint64_t plain = dateKey(line);
    if ((plain != 0 && plain < plainFrom_) || firstLines_.isFurtherLine(plain, line)) return true;
    FieldSplitter fields(line, ',');
    std::string_view code;
    std::uint32_t date;
    if (!codeAndDate(fields, code, date) || date < from_) return true;
    std::uint64_t offset = reader.offsetOf(line.data());
    if (code == "AEX") {
      day_.date = date;
      day_.resumable = firstLines_.open();
      day_.resumeOffset = firstLines_.find(date).value_or(offset);
      return false;
    }
    firstLines_.note(date, offset, plain);
    return true;
  }

  TradingDay result() const { return day_; }

  // The lines that the search must judge: those dated `from` or later.
  DateRunRange linesToJudge() const { return datesFrom(from_); }

 private:
  std::uint32_t from_;
  std::uint64_t plainFrom_;
  FirstLines firstLines_;
  TradingDay day_;
};

// The search for the largest index date. Any date not before the largest so far may turn out
// to be the last trading day, so the first line of each such date is noted.
class LastTradingDaySearch {
 public:
  // Judges one line after the header; the search reads on to the end of the file, so it
  // always returns true.
  bool judge(LineReader& reader, std::string_view line) {
    // A plain line before the largest date changes nothing.
    std::uint64_t plain = dateKey(line);
    if ((plain != 0 && plain < plainLargest_) || firstLines_.isFurtherLine(plain, line)) {
      return true;
    }
    FieldSplitter fields(line, ',');
    std::string_view code;
    std::uint32_t date;
    if (!codeAndDate(fields, code, date)) return true;
    if (code == "AEX" && date > largest_) {
      largest_ = date;
      plainLargest_ = dateKeyOf(date);
      firstLines_.dropBefore(date);
    }
    if (date >= largest_) firstLines_.note(date, reader.offsetOf(line.data()), plain);
    return true;
  }

  // The lines that the search must judge: those dated after the largest date so far. A line
  // of that date or an earlier one changes nothing, since the first line of the largest date
  // is noted as soon as it is the largest (unless the notes have given up).
  DateRunRange linesToJudge() const { return datesFrom(std::uint64_t{largest_} + 1); }

  TradingDay result() const {
    TradingDay day;
    day.date = largest_;
    std::optional<std::uint64_t> first = firstLines_.find(largest_);
    day.resumable = firstLines_.open() && first.has_value();
    day.resumeOffset = first.value_or(0);
    return day;
  }

 private:
  std::uint32_t largest_ = 0;
  std::uint64_t plainLargest_ = 0;
  FirstLines firstLines_;
};

}  // namespace

ReadResult readLargestIndexDate(LineReader& reader, TradingDay& last) {
  LastTradingDaySearch search;
  LinePasser passer(reader);
  std::string_view batch[kBatchLines];
  std::size_t count;
  ReadStatus status = reader.next(batch[0]);  // the header
  while (status == ReadStatus::line &&
         (status = reader.nextLines(batch, passer.passOver(search.linesToJudge()), count)) ==
             ReadStatus::line) {
    for (std::size_t i = 0; i < count; ++i) search.judge(reader, batch[i]);
  }
  last = search.result();
  return readResultOf(status != ReadStatus::error);
}

ReadResult findIndexDateOnOrAfter(LineReader& reader, std::uint32_t from,
                                  std::optional<TradingDay>& found) {
  found.reset();
  TradingDaySearch search(from);
  LinePasser passer(reader);
  std::string_view batch[kBatchLines];
  std::size_t count;
  ReadStatus status = reader.next(batch[0]);  // the header
  while (status == ReadStatus::line &&
         (status = reader.nextLines(batch, passer.passOver(search.linesToJudge()), count)) ==
             ReadStatus::line) {
    for (std::size_t i = 0; i < count; ++i) {
      if (!search.judge(reader, batch[i])) {
        found = search.result();
        return ReadResult::read;
      }
    }
  }
  return readResultOf(status != ReadStatus::error);
}

ReadResult readQuotesOfDate(LineReader& reader, std::uint32_t date, std::vector<QuoteRow>& rows) {
  return readResultOf(readAfterHeader(
      reader, [&] { return readQuotesFrom(reader, date, rows) == ReadResult::read; }));
}

namespace {

// readQuotesFrom(), reserving `firstRows` at the first quote.
bool readQuotesReserving(LineReader& reader, std::uint32_t date, std::size_t firstRows,
                         std::vector<QuoteRow>& rows) {
  const std::uint64_t plainTarget = dateKeyOf(date);
  const DateRunRange linesToJudge = datesOn(date);
  LinePasser passer(reader);
  std::string_view batch[kBatchLines];
  std::size_t count;
  ReadStatus status;
  while ((status = reader.nextLines(batch, passer.passOver(linesToJudge), count)) ==
         ReadStatus::line) {
    for (std::size_t i = 0; i < count; ++i) {
      std::uint64_t plain = dateKey(batch[i]);
      if (plain == 0) {
        takeQuoteOfDate(batch[i], date, firstRows, rows);
      } else if (plain == plainTarget) {
        takePlainQuote(batch[i], firstRows, rows);
      }
    }
  }
  return status != ReadStatus::error;
}

// The rows a segment reserves: no more than its lines may fill.
std::size_t firstRowsOf(std::uint64_t segmentBytes) {
  return static_cast<std::size_t>(
      std::min<std::uint64_t>(kFirstRows, segmentBytes / kLeastQuoteLineBytes + 1));
}

}  // namespace

ReadResult readQuotesFrom(LineReader& reader, std::uint32_t date, std::vector<QuoteRow>& rows) {
  // A small file reserves no more rows than its lines may fill.
  std::size_t firstRows = kFirstRows;
  std::optional<std::uint64_t> size = platform::regularFileSizeOf(reader.handle());
  if (size && *size >= reader.offset()) {
    firstRows = static_cast<std::size_t>(
        std::min<std::uint64_t>(kFirstRows, (*size - reader.offset()) / kLeastQuoteLineBytes + 1));
  }
  return readResultOf(readQuotesReserving(reader, date, firstRows, rows));
}

namespace {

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

}  // namespace

SegmentedRead readTradingDayIndexInSegments(ReadingPool& pool, platform::Handle file,
                                            TradingDayIndex& index, std::uint64_t segmentBytes) {
  auto read = [](LineReader& reader, TradingDayIndex& part, bool first) {
    return first ? readTradingDayIndex(reader, part) == ReadResult::read
                 : readTradingDayIndexFrom(reader, part);
  };
  std::vector<TradingDayIndex> parts;
  SegmentedRead ended = segmented::readInSegments(pool, file, 0, segmentBytes, read, parts);
  if (ended == SegmentedRead::read) joinIndexes(parts, index);
  return ended;
}

SegmentedRead readLargestIndexDateInSegments(ReadingPool& pool, platform::Handle file,
                                             TradingDay& last, std::uint64_t segmentBytes) {
  TradingDayIndex index;
  SegmentedRead ended = readTradingDayIndexInSegments(pool, file, index, segmentBytes);
  if (ended != SegmentedRead::read) return ended;
  if (index.gaveUp || index.indexDates.empty()) return SegmentedRead::readAlone;
  std::uint32_t largest = *std::max_element(index.indexDates.begin(), index.indexDates.end());
  last = TradingDay{largest, true, index.findDay(largest)->firstLine, platform::identityOf(file)};
  return SegmentedRead::read;
}

SegmentedRead readQuotesOfDateInSegments(ReadingPool& pool, platform::Handle file,
                                         std::uint32_t date, std::vector<QuoteRow>& rows,
                                         std::uint64_t segmentBytes) {
  const std::size_t firstRows = firstRowsOf(segmentBytes);
  auto read = [date, firstRows](LineReader& reader, std::vector<QuoteRow>& part, bool first) {
    auto readFrom = [&] { return readQuotesReserving(reader, date, firstRows, part); };
    return first ? readAfterHeader(reader, readFrom) : readFrom();
  };
  std::vector<std::vector<QuoteRow>> parts;
  SegmentedRead ended = segmented::readInSegments(pool, file, 0, segmentBytes, read, parts);
  if (ended == SegmentedRead::read) joinRows(parts, rows);
  return ended;
}

SegmentedRead readQuotesFromInSegments(ReadingPool& pool, platform::Handle file,
                                       std::uint64_t offset, std::uint32_t date,
                                       std::vector<QuoteRow>& rows, std::uint64_t segmentBytes) {
  const std::size_t firstRows = firstRowsOf(segmentBytes);
  auto read = [date, firstRows](LineReader& reader, std::vector<QuoteRow>& part, bool) {
    return readQuotesReserving(reader, date, firstRows, part);
  };
  std::vector<std::vector<QuoteRow>> parts;
  SegmentedRead ended = segmented::readInSegments(pool, file, offset, segmentBytes, read, parts);
  if (ended == SegmentedRead::read) joinRows(parts, rows);
  return ended;
}

}  // namespace stockscreen
