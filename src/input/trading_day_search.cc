// The two searches for a trading day. Every line is first given the quick look of quote_line.h,
// which can only rule it out, and anything else goes to the exact reading with field
// splitting, so the results never depend on it; before that, the date prefilter passes over
// whole stretches of lines that cannot hold a date a search looks for.
#include "input/trading_day_search.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "input/line_scan.h"
#include "input/quote_line.h"
#include "input/resume_notes.h"
#include "text/fields.h"

namespace stockscreen {

namespace {

// The search for the first index line dated `from` or later. The lines dated `from` or later
// before it are noted, since one of those dates is the day found.
class TradingDaySearch {
 public:
  explicit TradingDaySearch(std::uint32_t from) : from_(from), plainFrom_(dateKeyOf(from)) {}

  // Judges one line after the header; returns false once it is the index line sought, which
  // ends the search.
  bool judge(LineReader& reader, std::string_view line) {
    std::uint64_t plain = dateKey(line);
    if ((plain != 0 && plain < plainFrom_) || notes_.isFurtherLine(plain, line)) return true;
    FieldSplitter fields(line, ',');
    std::string_view code;
    std::uint32_t date;
    if (!codeAndDate(fields, code, date) || date < from_) return true;
    std::uint64_t offset = reader.offsetOf(line.data());
    if (isIndexLine(code)) {
      found_ = TradingDay{date, notes_.open(), notes_.find(date).value_or(offset), {}};
      return false;
    }
    notes_.note(date, offset, plain);
    return true;
  }

  // The day found, once the search ended.
  const std::optional<TradingDay>& found() const { return found_; }

  // The lines that the search must judge: those dated `from` or later.
  DateRunRange linesToJudge() const { return datesFrom(from_); }

 private:
  std::uint32_t from_;
  std::uint64_t plainFrom_;
  ResumeNotes notes_;
  std::optional<TradingDay> found_;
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
    if ((plain != 0 && plain < plainLargest_) || notes_.isFurtherLine(plain, line)) {
      return true;
    }
    FieldSplitter fields(line, ',');
    std::string_view code;
    std::uint32_t date;
    if (!codeAndDate(fields, code, date)) return true;
    if (isIndexLine(code) && date > largest_) {
      largest_ = date;
      plainLargest_ = dateKeyOf(date);
      notes_.dropBefore(date);
    }
    if (date >= largest_) notes_.note(date, reader.offsetOf(line.data()), plain);
    return true;
  }

  // The lines that the search must judge: those dated after the largest date so far. A line
  // of that date or an earlier one changes nothing, since the first line of the largest date
  // is noted as soon as it is the largest (unless the notes have given up).
  DateRunRange linesToJudge() const { return datesFrom(std::uint64_t{largest_} + 1); }

  TradingDay result() const {
    TradingDay day;
    day.date = largest_;
    std::optional<std::uint64_t> first = notes_.find(largest_);
    day.resumable = notes_.open() && first.has_value();
    day.resumeOffset = first.value_or(0);
    return day;
  }

 private:
  std::uint32_t largest_ = 0;
  std::uint64_t plainLargest_ = 0;
  ResumeNotes notes_;
};

// The dates of the index lines from `from` to `to`, in file order.
class IndexDatesBetween {
 public:
  IndexDatesBetween(std::uint32_t from, std::uint32_t to, std::vector<std::uint32_t>& dates)
      : from_(from), to_(to), dates_(dates) {}

  // Judges one line after the header; the reading goes on to the end of the file.
  bool judge(LineReader& /*reader*/, std::string_view line) {
    FieldSplitter fields(line, ',');
    std::string_view code;
    std::uint32_t date;
    if (codeAndDate(fields, code, date) && isIndexLine(code) && date >= from_ && date <= to_) {
      dates_.push_back(date);
    }
    return true;
  }

  DateRunRange linesToJudge() const { return datesFrom(from_); }

 private:
  std::uint32_t from_;
  std::uint32_t to_;
  std::vector<std::uint32_t>& dates_;
};

// The value of the first index line of each date from `from` to `to`.
class IndexValuesBetween {
 public:
  IndexValuesBetween(std::uint32_t from, std::uint32_t to, std::vector<IndexValue>& values)
      : from_(from), to_(to), values_(values) {}

  bool judge(LineReader& /*reader*/, std::string_view line) {
    FieldSplitter fields(line, ',');
    std::string_view code;
    std::uint32_t date;
    if (!codeAndDate(fields, code, date) || !isIndexLine(code) || date < from_ || date > to_) {
      return true;
    }
    for (const IndexValue& known : values_) {
      if (known.date == date) return true;
    }
    values_.push_back({date, std::string(indexValueOf(fields))});
    return true;
  }

  DateRunRange linesToJudge() const { return datesFrom(from_); }

 private:
  std::uint32_t from_;
  std::uint32_t to_;
  std::vector<IndexValue>& values_;
};

}  // namespace

ReadResult readIndexValuesBetween(LineReader& reader, std::uint32_t from, std::uint32_t to,
                                  std::vector<IndexValue>& values) {
  IndexValuesBetween scan(from, to, values);
  return scanLinesAfterHeader(reader, scan);
}

ReadResult readIndexDatesBetween(LineReader& reader, std::uint32_t from, std::uint32_t to,
                                 std::vector<std::uint32_t>& dates) {
  IndexDatesBetween scan(from, to, dates);
  return scanLinesAfterHeader(reader, scan);
}

ReadResult readLargestIndexDate(LineReader& reader, TradingDay& last) {
  LastTradingDaySearch search;
  ReadResult read = scanLinesAfterHeader(reader, search);
  last = search.result();
  return read;
}

ReadResult findIndexDateOnOrAfter(LineReader& reader, std::uint32_t from,
                                  std::optional<TradingDay>& found) {
  found.reset();
  TradingDaySearch search(from);
  ReadResult read = scanLinesAfterHeader(reader, search);
  if (read == ReadResult::done) found = search.found();
  return read;
}

SegmentedRead readLargestIndexDateInSegments(ReadingPool& pool, platform::Handle file,
                                             TradingDay& last, std::uint64_t segmentBytes) {
  TradingDayIndex index;
  SegmentedRead ended = readTradingDayIndexInSegments(pool, file, index, segmentBytes);
  if (ended != SegmentedRead::read) return ended;
  if (!index.findLargest(last)) return SegmentedRead::readAlone;
  last.file = platform::versionOf(file);
  return SegmentedRead::read;
}

}  // namespace stockscreen
