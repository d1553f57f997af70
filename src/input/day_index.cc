// The index of a quote file's trading days. Once the date of the line judged last has its
// first line and its index line noted, the further lines of that date change nothing, and the
// date prefilter passes over them.
#include "input/day_index.h"

#include <algorithm>
#include <string_view>

#include "input/date_skip.h"
#include "input/line_scan.h"
#include "input/quote_line.h"
#include "platform/compiler.h"
#include "text/fields.h"

namespace stockscreen {

namespace {

// Builds a TradingDayIndex line by line. Once the date of the line judged last has its first
// line and its index line noted, the further lines of that date change nothing and may be
// passed over.
class DayIndexBuilder {
 public:
  explicit DayIndexBuilder(TradingDayIndex& index) : index_(index) {}

  // Judges one line after the header; false when the file holds too many dates.
  bool judge(LineReader& reader, std::string_view line) {
    FieldSplitter fields(line, ',');
    std::string_view code;
    std::uint32_t date;
    if (!codeAndDate(fields, code, date) || date < kLeastEightDigits) return true;
    std::vector<TradingDayIndex::Day>& days = index_.days;
    if (latest_ == kNone || days[latest_].date != date) {
      // The lines passed over since the line judged last were of its date: its lines end here,
      // unless more of them follow later.
      if (latest_ != kNone) days[latest_].linesEnd = reader.offsetOf(line.data());
      latest_ = kNone;
      for (std::size_t i = 0; i < days.size(); ++i) {
        if (days[i].date == date) latest_ = i;
      }
    }
    if (latest_ == kNone) {
      if (days.size() == kMaxIndexedDates) {
        index_.gaveUp = true;
        return false;
      }
      days.push_back(
          TradingDayIndex::Day{date, reader.offsetOf(line.data()), false, kToEndOfFile, {}});
      latest_ = days.size() - 1;
    }
    if (isIndexLine(code) && !days[latest_].indexed) {
      days[latest_].indexed = true;
      days[latest_].indexValue = indexValueOf(fields);
      index_.indexDates.push_back(date);
    }
    return true;
  }

  // Once the reading ended: the lines of the date judged last end where the reading did.
  void finish(const LineReader& reader) {
    if (latest_ != kNone) index_.days[latest_].linesEnd = reader.offset();
  }

  // The lines that must be judged: all but those of the date judged last, which is noted (a
  // range that wraps around leaves out that date's word alone), and while that date has no
  // index line, the lines that may be one.
  DateRunRange linesToJudge() const {
    if (!kFastPaths || latest_ == kNone) return {};
    const TradingDayIndex::Day& day = index_.days[latest_];
    if (day.date > kMostEightDigits) return {};
    std::uint64_t word = dateKeyOf(day.date);
    return {true, word + 1, word - 1, !day.indexed};
  }

 private:
  static constexpr std::size_t kMaxIndexedDates = TradingDayIndex::kMaxDays;
  static constexpr std::size_t kNone = ~std::size_t{0};

  TradingDayIndex& index_;
  std::size_t latest_ = kNone;  // the day of the latest line of a noted date
};

}  // namespace

TradingDayIndex::Day* TradingDayIndex::findDay(std::uint32_t date) {
  for (Day& day : days) {
    if (day.date == date) return &day;
  }
  return nullptr;
}

const TradingDayIndex::Day* TradingDayIndex::findDay(std::uint32_t date) const {
  return const_cast<TradingDayIndex*>(this)->findDay(date);
}

bool TradingDayIndex::find(std::uint32_t from, std::optional<TradingDay>& found) const {
  if (gaveUp || from < kLeastEightDigits) return false;
  found.reset();
  for (std::uint32_t date : indexDates) {
    if (date < from) continue;
    const Day* day = findDay(date);
    found = TradingDay{date, true, day->firstLine, {}, day->linesEnd};
    break;
  }
  return true;
}

bool TradingDayIndex::findLargest(TradingDay& last) const {
  if (gaveUp || indexDates.empty()) return false;
  std::uint32_t largest = *std::max_element(indexDates.begin(), indexDates.end());
  const Day* day = findDay(largest);
  last = TradingDay{largest, true, day->firstLine, {}, day->linesEnd};
  return true;
}

bool TradingDayIndex::findQuotesOf(std::uint32_t date, std::optional<TradingDay>& found) const {
  if (gaveUp || date < kLeastEightDigits) return false;
  found.reset();
  if (const Day* day = findDay(date)) {
    found = TradingDay{date, true, day->firstLine, {}, day->linesEnd};
  }
  return true;
}

namespace {

// The index from the reader's position on, where a line starts that is not the header. An
// index that gives up ends the reading.
ReadResult readTradingDayIndexFrom(LineReader& reader, TradingDayIndex& index) {
  DayIndexBuilder builder(index);
  ReadResult read = scanLines(reader, builder);
  builder.finish(reader);
  return read;
}

// The index of a whole file from the indexes of its segments in file order: each date keeps
// its first line and its first index line of the first segment that has one, and the end of
// its lines of the last one.
void joinIndexes(const std::vector<TradingDayIndex>& parts, TradingDayIndex& index) {
  for (const TradingDayIndex& part : parts) {
    index.gaveUp = index.gaveUp || part.gaveUp;
    for (const TradingDayIndex::Day& day : part.days) {
      if (index.gaveUp) continue;
      if (TradingDayIndex::Day* known = index.findDay(day.date)) {
        known->linesEnd = day.linesEnd;
        continue;
      }
      if (index.days.size() == TradingDayIndex::kMaxDays) {
        index.gaveUp = true;
        continue;
      }
      index.days.push_back(TradingDayIndex::Day{day.date, day.firstLine, false, day.linesEnd, {}});
    }
    for (std::uint32_t date : part.indexDates) {
      TradingDayIndex::Day* day = index.findDay(date);
      if (day == nullptr || day->indexed) continue;
      day->indexed = true;
      day->indexValue = part.findDay(date)->indexValue;
      index.indexDates.push_back(date);
    }
  }
}

}  // namespace

ReadResult readTradingDayIndex(LineReader& reader, TradingDayIndex& index) {
  return readAfterHeader(reader, [&] { return readTradingDayIndexFrom(reader, index); });
}

SegmentedRead readTradingDayIndexInSegments(ReadingPool& pool, platform::Handle file,
                                            TradingDayIndex& index, std::uint64_t segmentBytes,
                                            unsigned readers) {
  auto read = [](LineReader& reader, TradingDayIndex& part, bool first) {
    return first ? readTradingDayIndex(reader, part) : readTradingDayIndexFrom(reader, part);
  };
  std::vector<TradingDayIndex> parts;
  SegmentedRead ended =
      segmented::readInSegments(pool, file, 0, segmentBytes, read, parts, readers);
  if (ended == SegmentedRead::read) joinIndexes(parts, index);
  return ended;
}

}  // namespace stockscreen
