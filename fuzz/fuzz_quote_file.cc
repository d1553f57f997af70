// The line reader and the quote file readings against the slow readings of the tests, on any
// bytes: the lines, the lines after passing over some buffered ones, the largest index date,
// the first index date from a few dates on, and the quotes of the day found, read from the
// start, read on from its index line and from the index of the file's trading days, all of it
// also in segments; and the date run scan's vector and scalar versions. The segments (up to
// eight a reading) are read with a budget of one thread, so that no thread is started and an
// input takes little time; built as fuzz_quote_file_threads, the same target reads tiny
// segments (up to 64 bytes) on helper threads too. The slow readings read the file once, and
// the readings from each date on read one open file by position, as helper threads do.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "input/date_skip.h"
#include "input/quote_file.h"
#include "platform/scan_kernels.h"
#include "slow_reading.h"
#include "text/line_reader.h"
#include "threads/pool.h"

namespace {

using stockscreen::fuzz::check;

std::vector<std::pair<std::string, std::string>> pairsOf(
    const std::vector<stockscreen::QuoteRow>& rows) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& row : rows) pairs.emplace_back(row.code, row.price);
  return pairs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace stockscreen;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = fuzz::writeScratchFile("quotes.prn", bytes);

  LineReader reader;
  check(reader.open(path.c_str()), "open");
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.next(line) == ReadStatus::line) lines.emplace_back(line);
  const testing::SlowQuoteFile slow(bytes);
  check(lines == slow.lines, "lines differ from the slow reading");

  // Pass over the whole lines among the first bytes read (as many as the first byte says)
  // after the first line; the rest reads as the file's bytes from there on. A file of no
  // bytes or of a lone final Ctrl-Z has no first line.
  if (!lines.empty()) {
    std::string_view first;
    check(reader.open(path.c_str()) && reader.next(first) == ReadStatus::line, "pass: first");
    std::string_view buffered = reader.bufferedBytes();
    std::size_t lf =
        buffered.substr(0, std::min<std::size_t>(buffered.size(), data[0] * 4u)).rfind('\n');
    std::uint64_t from = reader.offset();
    if (lf != std::string_view::npos) {
      reader.passOver(lf + 1);
      from += lf + 1;
    }
    check(reader.offset() == from, "pass: offset");
    std::vector<std::string> rest;
    while (reader.next(line) == ReadStatus::line) rest.emplace_back(line);
    check(rest == testing::slowLines(bytes.substr(static_cast<std::size_t>(from))),
          "lines after passing over differ from the slow reading");
  }

  // The scan for a few ranges, from every start among the first bytes.
  const std::uint64_t date = kernels::loadBigEndian64("19980316");
  const std::uint64_t ranges[][2] = {
      {0, 0}, {date, date}, {date, ~std::uint64_t{0}}, {date + 1, date - 1}};
  for (std::size_t start = 0; start < std::min<std::size_t>(size, 3); ++start) {
    for (const auto& range : ranges) {
      const char* p = bytes.data() + start;
      check(dateskip::firstDateRunOfInterest(p, size - start, range[0], range[1]) ==
                dateskip::scalar::firstDateRunOfInterest(p, size - start, range[0], range[1]),
            "date run scan differs from its scalar version");
    }
  }

  // The slow reading of each date's quotes, once per date.
  std::map<std::uint32_t, std::vector<std::pair<std::string, std::string>>> slowQuotesByDate;
  auto slowQuotes = [&](std::uint32_t date) -> const auto& {
    auto found = slowQuotesByDate.find(date);
    if (found == slowQuotesByDate.end()) {
      found = slowQuotesByDate.emplace(date, testing::slowQuotesOfDate(slow, date)).first;
    }
    return found->second;
  };

  TradingDay last;
  check(reader.open(path.c_str()) && readLargestIndexDate(reader, last) == ReadResult::done,
        "largest: read");
  const std::uint32_t largest = last.date;
  check(largest == testing::slowLargestIndexDate(slow), "largest index date differs");
  if (last.resumable) {
    std::vector<QuoteRow> resumed;
    check(reader.open(path.c_str()) && reader.seek(last.resumeOffset) &&
              readQuotesFrom(reader, largest, resumed) == ReadResult::done,
          "last day's quotes: read");
    check(pairsOf(resumed) == slowQuotes(largest), "last day's quotes differ");
  }

  TradingDayIndex index;
  check(reader.open(path.c_str()) && readTradingDayIndex(reader, index) == ReadResult::done,
        "index: read");
  const bool indexed = !index.gaveUp;

  // The readings in segments of a size the input picks, all of the one open file.
  // On one thread, up to eight segments a reading; on threads, segments of up to 64 bytes.
#ifdef FUZZ_SEGMENTS_ON_THREADS
  ReadingPool pool(ReadingPool::Budget{4, 0});
  const std::uint64_t segment = size > 1 ? 1 + data[1] % 64 : 1;
#else
  ReadingPool pool(ReadingPool::Budget{1, 0});
  const std::uint64_t segment = size / (size > 1 ? 1 + data[1] % 8 : 1) + 1;
#endif
  LineReader opened;
  check(opened.open(path.c_str()), "open for the segments");
  TradingDay lastInSegments;
  const SegmentedRead lastRead =
      readLargestIndexDateInSegments(pool, opened.handle(), lastInSegments, segment);
  check(lastRead != SegmentedRead::readError, "largest index date in segments: read");
  if (lastRead == SegmentedRead::read) {
    check(lastInSegments.date == largest, "largest index date in segments differs");
    std::vector<QuoteRow> resumed;
    check(readQuotesFromInSegments(pool, opened.handle(), lastInSegments.resumeOffset, largest,
                                   resumed, segment) == SegmentedRead::read,
          "last day's quotes in segments: read");
    check(pairsOf(resumed) == slowQuotes(largest), "last day's quotes in segments differ");
  }
  TradingDayIndex segmentIndex;
  check(readTradingDayIndexInSegments(pool, opened.handle(), segmentIndex, segment) ==
            SegmentedRead::read,
        "index in segments: read");
  const bool segmentIndexed = !segmentIndex.gaveUp;
  check(segmentIndexed == indexed, "index in segments given up or not");

  // From here on each reading reads the one open file by position, as the readings on helper
  // threads do, instead of opening it again.
  auto openShared = [&](LineReader& shared) {
    shared.openShared(opened.handle());
    return true;
  };
  // Each day's quotes are read once each way, however many of the dates find that day.
  std::set<std::uint32_t> readInSegments, readFromIndex, readOfDay;
  for (std::uint32_t from : {0u, 19980101u, 19980316u, 20000000u, largest, largest + 1}) {
    std::optional<TradingDay> day;
    check(openShared(reader) && findIndexDateOnOrAfter(reader, from, day) == ReadResult::done,
          "search: read");
    std::optional<std::uint32_t> expected = testing::slowIndexDateFrom(slow, from);
    check(day.has_value() == expected.has_value(), "trading day found or not");
    std::optional<TradingDay> segmentDay;
    if (segmentIndexed && segmentIndex.find(from, segmentDay)) {
      check(segmentDay.has_value() == expected.has_value() &&
                (!segmentDay || segmentDay->date == *expected),
            "day from the index in segments differs");
      if (segmentDay && readInSegments.insert(segmentDay->date).second) {
        std::vector<QuoteRow> fromStart, resumed;
        auto quotes = slowQuotes(segmentDay->date);
        check(
            readQuotesOfDateInSegments(pool, opened.handle(), segmentDay->date, fromStart,
                                       segment) == SegmentedRead::read &&
                readQuotesFromInSegments(pool, opened.handle(), segmentDay->resumeOffset,
                                         segmentDay->date, resumed, segment) == SegmentedRead::read,
            "quotes in segments: read");
        check(pairsOf(fromStart) == quotes && pairsOf(resumed) == quotes,
              "quotes in segments differ");
      }
    }
    std::optional<TradingDay> indexDay;
    if (indexed && index.find(from, indexDay)) {
      check(indexDay.has_value() == expected.has_value(), "indexed day found or not");
      check(!indexDay || indexDay->date == *expected, "indexed day differs");
      if (indexDay && readFromIndex.insert(indexDay->date).second) {
        std::vector<QuoteRow> resumed;
        check(openShared(reader) && reader.seek(indexDay->resumeOffset) &&
                  readQuotesFrom(reader, indexDay->date, resumed) == ReadResult::done,
              "quotes from the index: read");
        check(pairsOf(resumed) == slowQuotes(indexDay->date), "quotes from the index differ");
      }
    }
    if (!day) continue;
    check(day->date == *expected, "trading day differs");
    if (!readOfDay.insert(day->date).second) continue;
    auto quotes = slowQuotes(day->date);
    std::vector<QuoteRow> fresh;
    check(openShared(reader) && readQuotesOfDate(reader, day->date, fresh) == ReadResult::done,
          "quotes");
    check(pairsOf(fresh) == quotes, "quotes of the day differ");
    if (day->resumable) {
      std::vector<QuoteRow> resumed;
      check(openShared(reader) && reader.seek(day->resumeOffset) &&
                readQuotesFrom(reader, day->date, resumed) == ReadResult::done,
            "resumed quotes: read");
      check(pairsOf(resumed) == quotes, "resumed quotes of the day differ");
    }
  }
  return 0;
}
