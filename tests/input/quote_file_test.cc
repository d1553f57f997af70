// The quote file readings (the searches, the index of trading days, a day's quotes, alone, resumed
// and in segments of every size) against the slow readings, on hostile and generated files.
#include "input/quote_file.h"
#include "threads/pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "quote_lines.h"
#include "slow_reading.h"
#include "test_files.h"

namespace stockscreen {
namespace {

using testing::kQuoteHeader;
using testing::TempDir;
using testing::writeFile;
using Quotes = std::vector<std::pair<std::string, std::string>>;

Quotes pairsOf(const std::vector<QuoteRow>& rows) {
  Quotes quotes;
  for (const QuoteRow& row : rows) quotes.emplace_back(row.code, row.price);
  return quotes;
}

// Random quote files in the usual shape, salted with every oddity the line rules and the field
// splitting know: other date spellings, leading and doubled commas, long lines, CR, zero bytes,
// index lines of every width, a final Ctrl-Z.
std::string hostileQuoteFile(std::mt19937& random, std::size_t lines) {
  const std::vector<std::string> dates = {"20250102", "20250103", "20250106",
                                          "20250107", "99999999", "00000001"};
  auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
  auto date = [&] {
    std::string d = pick(dates);
    switch (random() % 12) {
      case 0:
        return " " + d;
      case 1:
        return "+" + d;
      case 2:
        return "0" + d;
      case 3:
        return std::to_string(std::stoull(d) + 4294967296ull);  // wraps to d
      case 4:
        return d + "x";
      case 5:
        return d.substr(0, 7);
      case 6:  // many dates, more than the searches keep track of
        return std::to_string(20250108 + random() % 200);
      case 7:  // wraps to d
        return "-" + std::to_string(4294967296ull - std::stoull(d));
      case 8:  // above every date of eight digits
        return "-" + std::to_string(random() % 100);
      default:
        return d;
    }
  };
  std::string bytes = random() % 4 ? kQuoteHeader : std::string("AEX,I,20250107\n");
  for (std::size_t i = 0; i < lines; ++i) {
    std::string code = "S" + std::to_string(random() % 40);
    std::string price = std::to_string(random() % 1000) + "." + std::to_string(random() % 100);
    std::string line;
    switch (random() % 16) {
      case 0:
        line = "AEX,I," + date();
        break;
      case 1:
        line = "AEX,I," + date() + ",1,2,3,500.00";
        break;
      case 2:
        line = ",," + code + ",D,," + date() + ",1,1,1," + price;
        break;
      case 3:
        line = code + ",D," + date() + ",1,1,1," + price;
        break;  // price ends the line
      case 4:
        line =
            std::string(100 + random() % 60, 'x') + "," + code + ",D," + date() + ",1,1,1," + price;
        break;
      case 5:
        line = code + ",D," + date() + std::string(1, '\0') + ",1,1,1," + price;
        break;
      case 6:
        line = code + ",D," + date() + ",1,1,1," + price + std::string(1, '\0') + ",9";
        break;
      case 7:
        line = code + ",D," + date() + ",1,1";
        break;
      case 8:
        line = "AEX,," + date();
        break;
      default:
        line = code + ",D," + date() + ",1.00,1.00,1.00," + price + ",1000";
        break;
    }
    if (random() % 10 == 0) line[random() % line.size()] = "\r\n,\x1a"[random() % 4];
    bytes += line + (random() % 5 == 0 ? "\r\n" : "\n");
  }
  if (random() % 3 == 0) bytes += '\x1a';
  return bytes;
}

// One of the lines a quote file in date order may hold beside its usual ones, for a day dated
// `date`: the date in other spellings (some of which convert to it), lines of other shapes, a
// line that becomes a quote line in its second piece, zero bytes, long digit runs and minus
// signs elsewhere in a line.
std::string oddLine(std::mt19937& random, const std::string& date, const std::string& code) {
  std::uint64_t value = std::stoull(date);
  switch (random() % 18) {
    case 16:  // converts to a date above every date of eight digits
      return "AEX,I,-" + std::to_string(1 + random() % 99);
    case 17:
      return code + ",D, -" + std::to_string(random() % 10) + ",1,1,1,15.00,9";
    case 0:
      return code + ", D, " + date + ",1,1,1,1.25,9";
    case 1:
      return code + ",D,+" + date + ",1,1,1,2.50,9";
    case 2:
      return code + ",D,0" + date + ",1,1,1,3.75,9";
    case 3:
      return code + ",D," + std::to_string(value + 4294967296ull) + ",1,1,1,4.00,9";
    case 4:
      return code + ",D,-" + std::to_string(4294967296ull - value) + ",1,1,1,5.00,9";
    case 5:
      return code + ",,D,,," + date + ",1,1,1,6.00";
    case 6:
      return std::string(127 - random() % 3, 'y') + code + ",D," + date + ",1,1,1,7.00,9";
    case 7:
      return code + ",D," + date + std::string(1, '\0') + ",1,1,1,8.00,9";
    case 8:
      return code + ",D," + date + ",123456789012,1,1,9.00,9";
    case 9:
      return code + ",D," + date + ",-1,1,1,-10.00,9";
    case 10:
      return "AEX,I," + std::to_string(value + random() % 3) + ",1,2,3,500.00";
    case 11:
      return "AEX,I," + std::to_string(value - 1);
    case 12:
      return code + ",D," + date.substr(0, 7) + ",1,1,1,11.00,9";
    case 13:
      return code + ",D," + date + "5,1,1,1,12.00,9";
    case 14:
      return code + ",D-" + date + ",1,1,1,13.00,9";
    default:
      return code + ",D," + date + "," + std::to_string(value) + "," + date + ",1,14.00";
  }
}

// A quote file as an exchange writes it, a day after the other with an index line and a quote
// line per stock, long enough to reach past the first read blocks, with odd lines among the
// usual ones at `oddShare` (one in that many).
std::string dayOrderedQuoteFile(std::mt19937& random, int days, int stocks, unsigned oddShare) {
  std::string bytes = kQuoteHeader;
  for (int d = 0; d < days; ++d) {
    std::string date = std::to_string(20250102 + d);
    std::string lineEnd = random() % 4 == 0 ? "\r\n" : "\n";
    bool indexFirst = random() % 5 != 0;
    if (indexFirst) bytes += "AEX,I," + date + ",912.35" + lineEnd;
    for (int k = 0; k < stocks; ++k) {
      std::string code = "S" + std::to_string(k);
      if (oddShare != 0 && random() % oddShare == 0) {
        bytes += oddLine(random, date, code) + lineEnd;
        continue;
      }
      bytes += code + ",D," + date + ",1.00,1.10,0.90," + std::to_string(random() % 1000) + "." +
               std::to_string(random() % 100) + "," + std::to_string(random() % 100000) + lineEnd;
    }
    if (!indexFirst && random() % 2 == 0) bytes += "AEX,I," + date + lineEnd;
  }
  if (random() % 2 == 0) bytes += '\x1a';
  return bytes;
}

// `manySegments` adds segments of 64 bytes, many of them without a line start of their own.
void expectReadingsMatch(const std::string& path, const std::string& bytes,
                         const std::vector<std::uint32_t>& froms = {0u, 20250103u, 20250104u,
                                                                    20250107u, 99999999u},
                         bool manySegments = false) {
  // The slow readings, each once per file.
  const std::uint32_t largestDate = testing::slowLargestIndexDate(bytes);
  std::map<std::uint32_t, Quotes> quotesOf;
  auto slowQuotes = [&](std::uint32_t date) -> const Quotes& {
    auto found = quotesOf.find(date);
    if (found == quotesOf.end()) {
      found = quotesOf.emplace(date, testing::slowQuotesOfDate(bytes, date)).first;
    }
    return found->second;
  };
  std::map<std::uint32_t, std::optional<std::uint32_t>> indexDateOf;
  auto slowIndexDate = [&](std::uint32_t from) {
    auto found = indexDateOf.find(from);
    if (found == indexDateOf.end()) {
      found = indexDateOf.emplace(from, testing::slowIndexDateFrom(bytes, from)).first;
    }
    return found->second;
  };

  // A dozen days of an index, spread over it: their slow readings are what a test costs.
  auto someDaysOf = [](const TradingDayIndex& index) {
    std::vector<TradingDayIndex::Day> days;
    for (std::size_t i = 0; i < index.days.size(); i += index.days.size() / 12 + 1) {
      days.push_back(index.days[i]);
    }
    return days;
  };
  // Those days of an index read the same from their own lines, from the first to their end.
  auto expectDaysReadFromTheirLines = [&](const TradingDayIndex& index, const std::string& label) {
    for (const TradingDayIndex::Day& day : someDaysOf(index)) {
      std::vector<QuoteRow> own;
      LineReader lines;
      ASSERT_TRUE(lines.open(path.c_str()) && lines.seek(day.firstLine));
      ASSERT_EQ(readQuotesUpTo(lines, day.linesEnd, day.date, own), ReadResult::done);
      EXPECT_EQ(pairsOf(own), slowQuotes(day.date)) << day.date << " from its lines, " << label;
    }
  };

  LineReader reader;
  ASSERT_TRUE(reader.open(path.c_str()));
  TradingDay last;
  ASSERT_EQ(readLargestIndexDate(reader, last), ReadResult::done);
  EXPECT_EQ(last.date, largestDate);
  if (last.resumable) {
    std::vector<QuoteRow> resumed;
    ASSERT_TRUE(reader.open(path.c_str()));
    ASSERT_TRUE(reader.seek(last.resumeOffset));
    ASSERT_EQ(readQuotesFrom(reader, last.date, resumed), ReadResult::done);
    EXPECT_EQ(pairsOf(resumed), slowQuotes(last.date)) << "last day";
  }

  // The readings in segments, from segments of a byte to a few per file, read the same; a
  // build without the fast paths reads no segments. They all read the one open file.
  ReadingPool pool(ReadingPool::ofMachine());
  LineReader opened;
  ASSERT_TRUE(opened.open(path.c_str()));
  std::vector<std::uint64_t> segments;
  if (kFastPaths) segments.push_back(bytes.size() / 7 + 1);
  if (kFastPaths && bytes.size() < 1500) segments.push_back(1);
  if (kFastPaths && manySegments) segments.push_back(64);
  for (std::uint64_t segment : segments) {
    TradingDay lastInSegments;
    std::uint32_t largest = largestDate;
    SegmentedRead lastRead =
        readLargestIndexDateInSegments(pool, opened.handle(), lastInSegments, segment);
    ASSERT_NE(lastRead, SegmentedRead::readError) << segment;
    if (lastRead == SegmentedRead::read) {
      EXPECT_EQ(lastInSegments.date, largest) << segment;
      std::vector<QuoteRow> resumed;
      ASSERT_EQ(readQuotesFromInSegments(pool, opened.handle(), lastInSegments.resumeOffset,
                                         largest, resumed, segment),
                SegmentedRead::read);
      EXPECT_EQ(pairsOf(resumed), slowQuotes(largest)) << segment;
    } else {
      // Only a file without index dates of eight digits, or with too many dates, is left to
      // the reading from the start.
      TradingDayIndex whole;
      ASSERT_TRUE(reader.open(path.c_str()) &&
                  readTradingDayIndex(reader, whole) == ReadResult::done);
      EXPECT_TRUE(whole.gaveUp || whole.indexDates.empty()) << segment;
    }
    TradingDayIndex index;
    ASSERT_EQ(readTradingDayIndexInSegments(pool, opened.handle(), index, segment),
              SegmentedRead::read);
    if (!index.gaveUp)
      expectDaysReadFromTheirLines(index, "segments of " + std::to_string(segment));
    for (std::uint32_t from : froms) {
      std::optional<TradingDay> day;
      if (!index.find(from, day)) continue;
      std::optional<std::uint32_t> expected = slowIndexDate(from);
      ASSERT_EQ(day.has_value(), expected.has_value()) << from << " in segments of " << segment;
      if (!day) continue;
      EXPECT_EQ(day->date, *expected) << from << " in segments of " << segment;
      std::vector<QuoteRow> fromStart, resumed;
      ASSERT_EQ(readQuotesOfDateInSegments(pool, opened.handle(), day->date, fromStart, segment),
                SegmentedRead::read);
      ASSERT_EQ(readQuotesFromInSegments(pool, opened.handle(), day->resumeOffset, day->date,
                                         resumed, segment),
                SegmentedRead::read);
      const Quotes& quotes = slowQuotes(day->date);
      EXPECT_EQ(pairsOf(fromStart), quotes) << from << " in segments of " << segment;
      EXPECT_EQ(pairsOf(resumed), quotes) << from << " resumed in segments of " << segment;
    }
    if (::testing::Test::HasFatalFailure()) return;
  }

  // The index of the whole file, unless it gave up, answers the same searches.
  TradingDayIndex index;
  ASSERT_TRUE(reader.open(path.c_str()) && readTradingDayIndex(reader, index) == ReadResult::done);
  bool indexed = !index.gaveUp;
  if (indexed) expectDaysReadFromTheirLines(index, "the whole file");

  for (std::uint32_t from : froms) {
    std::optional<TradingDay> day;
    ASSERT_TRUE(reader.open(path.c_str()));
    ASSERT_EQ(findIndexDateOnOrAfter(reader, from, day), ReadResult::done);
    std::optional<TradingDay> indexDay;
    if (indexed && index.find(from, indexDay)) {
      ASSERT_EQ(indexDay.has_value(), day.has_value()) << from << " indexed";
      if (indexDay) {
        EXPECT_EQ(indexDay->date, day->date) << from << " indexed";
        std::vector<QuoteRow> resumed;
        ASSERT_TRUE(reader.open(path.c_str()));
        ASSERT_TRUE(reader.seek(indexDay->resumeOffset));
        ASSERT_EQ(readQuotesFrom(reader, indexDay->date, resumed), ReadResult::done);
        EXPECT_EQ(pairsOf(resumed), slowQuotes(indexDay->date))
            << from << " resumed from the index";
      }
    }
    std::optional<std::uint32_t> expected = slowIndexDate(from);
    ASSERT_EQ(day.has_value(), expected.has_value()) << from;
    if (!day) continue;
    EXPECT_EQ(day->date, *expected) << from;
    const Quotes& quotes = slowQuotes(day->date);

    std::vector<QuoteRow> fresh;
    ASSERT_TRUE(reader.open(path.c_str()));
    ASSERT_EQ(readQuotesOfDate(reader, day->date, fresh), ReadResult::done);
    EXPECT_EQ(pairsOf(fresh), quotes) << from;

    if (day->resumable) {
      std::vector<QuoteRow> resumed;
      ASSERT_TRUE(reader.open(path.c_str()));
      ASSERT_TRUE(reader.seek(day->resumeOffset));
      ASSERT_EQ(readQuotesFrom(reader, day->date, resumed), ReadResult::done);
      EXPECT_EQ(pairsOf(resumed), quotes) << from << " resumed";
    }
  }

  // The runs of a range's days answer from the index kept of the file as from the file.
  QuoteFileIndexes kept;
  QuoteReadings keeping(pool);
  QuoteFile toKeep(keeping);
  ASSERT_EQ(toKeep.open(path), ReadResult::done);
  ASSERT_EQ(toKeep.indexTradingDays(kept), ReadResult::done);
  ASSERT_EQ(kept.has(path), indexed);
  QuoteReadings ranged(pool);
  ranged.useIndexes(kept);
  auto openKept = [&](QuoteFile& file) { ASSERT_EQ(file.open(path), ReadResult::done); };
  {
    QuoteFile file(ranged);
    openKept(file);
    TradingDay lastKept;
    ASSERT_EQ(file.findLastTradingDay(lastKept), ReadResult::done);
    EXPECT_EQ(lastKept.date, largestDate) << "kept";
  }
  // The dates searched from, and some of the file's own.
  std::vector<std::uint32_t> dates = froms;
  for (const TradingDayIndex::Day& day : someDaysOf(index)) dates.push_back(day.date);
  for (std::uint32_t date : dates) {
    QuoteFile search(ranged), quotes(ranged), byDate(ranged);
    openKept(search);
    std::optional<TradingDay> found;
    ASSERT_EQ(search.findTradingDayFrom(date, found), ReadResult::done);
    ASSERT_EQ(found.has_value(), slowIndexDate(date).has_value()) << date << " kept";
    if (found) {
      EXPECT_EQ(found->date, *slowIndexDate(date)) << date << " kept";
      std::vector<QuoteRow> rows;
      openKept(quotes);
      ASSERT_EQ(quotes.readQuotesOf(*found, rows), ReadResult::done);
      EXPECT_EQ(pairsOf(rows), slowQuotes(found->date)) << date << " found in the kept index";
    }
    std::vector<QuoteRow> rows;
    openKept(byDate);
    TradingDay given;
    given.date = date;
    ASSERT_EQ(byDate.readQuotesOf(given, rows), ReadResult::done);
    EXPECT_EQ(pairsOf(rows), slowQuotes(date)) << date << " by the kept index";
  }
  for (auto [from, to] : {std::pair{20250101u, 20251231u}, std::pair{10000000u, 99999999u},
                          std::pair{20250103u, 20250103u}, std::pair{0u, 4294967295u}}) {
    QuoteFile fromKept(ranged);
    openKept(fromKept);
    std::vector<std::uint32_t> keptDates, readDates;
    ASSERT_EQ(fromKept.readIndexDatesBetween(from, to, keptDates), ReadResult::done);
    ASSERT_TRUE(reader.open(path.c_str()));
    ASSERT_EQ(readIndexDatesBetween(reader, from, to, readDates), ReadResult::done);
    for (std::vector<std::uint32_t>* list : {&keptDates, &readDates}) {
      std::sort(list->begin(), list->end());
      list->erase(std::unique(list->begin(), list->end()), list->end());
    }
    EXPECT_EQ(keptDates, readDates) << from << " to " << to;
  }
}

// The fast readings against the slow ones, on small files and on files beyond a read block.
TEST(QuoteFile, ReadingsMatchTheSlowReadingOnHostileFiles) {
  std::mt19937 random(2026);
  TempDir dir;
  for (int round = 0; round < 150; ++round) {
    std::string bytes = hostileQuoteFile(random, round < 145 ? 20 + random() % 300 : 12000);
    writeFile(dir.file("f"), bytes);
    SCOPED_TRACE("round " + std::to_string(round));
    expectReadingsMatch(dir.file("f"), bytes);
    if (HasFatalFailure()) return;
  }
}

// Files in date order, which the date run scan passes over in long stretches, with odd lines
// among the usual ones: rarely, often, and with the lines of one day starting around the end
// of the first read block.
TEST(QuoteFile, ReadingsMatchTheSlowReadingOnFilesInDateOrder) {
  std::mt19937 random(1998);
  TempDir dir;
  const std::vector<std::uint32_t> froms = {0u,        20250101u, 20250102u, 20250103u,
                                            20250110u, 20250117u, 20250131u, 20250200u};
  for (int round = 0; round < 12; ++round) {
    unsigned oddShare = round < 4 ? 0u : round < 8 ? 500u : 20u;
    std::string bytes =
        dayOrderedQuoteFile(random, 30, 100 + static_cast<int>(random() % 500), oddShare);
    writeFile(dir.file("f"), bytes);
    SCOPED_TRACE("round " + std::to_string(round));
    expectReadingsMatch(dir.file("f"), bytes, froms);
    if (HasFatalFailure()) return;
  }
  for (int shift : {-70, -9, -8, -1, 0, 1, 7, 8, 60}) {
    // Day 2 starts `shift` bytes from the end of the first read block.
    std::string first = dayOrderedQuoteFile(random, 1, 5000, 300);
    std::size_t blockEnd = std::size_t{256} * 1024;
    while (first.size() + 50 < blockEnd) first += "S1,D,20250102,1,1,1,1.00,9\n";
    if (first.back() == '\x1a') first.pop_back();
    std::size_t want = static_cast<std::size_t>(static_cast<long>(blockEnd) + shift);
    while (first.size() < want) first.insert(first.size() - 1, "x");  // lengthens the last line
    std::string rest = dayOrderedQuoteFile(random, 3, 2000, 100);
    std::string bytes = first + rest.substr(rest.find('\n') + 1);
    // Its dates follow the first day's.
    for (std::size_t at = first.size(); (at = bytes.find("2025010", at)) != std::string::npos;) {
      bytes[at + 7] = static_cast<char>(bytes[at + 7] + 1);
      at += 8;
    }
    writeFile(dir.file("f"), bytes);
    SCOPED_TRACE("shift " + std::to_string(shift));
    expectReadingsMatch(dir.file("f"), bytes, {20250102u, 20250103u, 20250104u, 20250105u});
    if (HasFatalFailure()) return;
  }
}

// Runs of bytes without a line feed that span many segments, in the middle of a file and at its
// end: a segment in which no line starts reads no line, and the line that spans it is read
// whole by the segment where it starts.
TEST(QuoteFile, ReadingsMatchTheSlowReadingAcrossLongRunsWithoutLineFeeds) {
  std::mt19937 random(4096);
  TempDir dir;
  // The last run holds index lines wherever a piece of 127 bytes of it starts at "AEX".
  std::string indexes;
  for (int i = 0; i < 200; ++i) indexes += "AEX,I,2025010" + std::to_string(4 + i % 5) + ",";
  for (const std::string& run : {std::string(5000, '\0'), std::string(3001, 'x'), indexes}) {
    for (bool atEnd : {false, true}) {
      std::string bytes = dayOrderedQuoteFile(random, 3, 20, 0);
      if (bytes.back() == '\x1a') bytes.pop_back();
      std::size_t middle = bytes.find("\nAEX,I,20250103");
      if (middle == std::string::npos) middle = bytes.size() / 2;
      bytes.insert(atEnd ? bytes.size() : middle + 1, run + (atEnd ? "" : "\n"));
      writeFile(dir.file("f"), bytes);
      SCOPED_TRACE(std::to_string(run.size()) + (atEnd ? " bytes at the end" : " bytes"));
      expectReadingsMatch(dir.file("f"), bytes,
                          {0u, 20250103u, 20250104u, 20250106u, 20250108u, 99999999u}, true);
      if (HasFatalFailure()) return;
    }
  }
}

// Quote lines of `count` dates from `first` on, with the code `code`: the junk dates that make
// the searches give up.
std::string junkDateLines(const std::string& code, std::uint32_t first, int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) {
    lines +=
        code + ",D," + std::to_string(first + static_cast<std::uint32_t>(i)) + ",1,1,1,1.00,9\n";
  }
  return lines;
}

// `bytes` with `text` inserted before the line that starts with `line`.
std::string insertedBefore(std::string bytes, const std::string& line, const std::string& text) {
  std::size_t at = bytes.find("\n" + line);
  EXPECT_NE(at, std::string::npos) << line;
  return bytes.insert(at + 1, text);
}

// The shapes that make the readings give up or could mislead their shortcuts, each against the
// slow readings: an index that gives up, on the whole file or in one segment only; first-line
// notes that give up before the day found; a line of more than 1,024 bytes whose tenth piece of
// 127 bytes is a quote line; a quote line with an empty second field.
TEST(QuoteFile, ReadingsMatchTheSlowReadingOnFilesThatMakeTheReadingsGiveUp) {
  std::mt19937 random(1024);
  auto dayOrdered = [&](int days, int stocks) {
    std::string bytes = dayOrderedQuoteFile(random, days, stocks, 0);
    if (bytes.back() == '\x1a') bytes.pop_back();
    return bytes;
  };
  // Each stock's lines together, a day after the other, and the index lines last.
  std::string grouped = kQuoteHeader;
  for (int k = 0; k < 30; ++k) {
    for (int d = 0; d < 100; ++d) {
      grouped += "S" + std::to_string(k) + ",D," + std::to_string(20250102 + d) + ",1,1,1," +
                 std::to_string(k) + "." + std::to_string(d) + ",9\n";
    }
  }
  for (int d = 0; d < 100; ++d) grouped += "AEX,I," + std::to_string(20250102 + d) + "\n";
  // The last segment of seven holds 1,024 dates, those of the segments before among them, and
  // then the day that makes it give up: the joined index holds no more than 1,024 days.
  std::string segmentGivesUp = dayOrdered(5, 1200);
  for (int d = 0; d < 5; ++d) segmentGivesUp += junkDateLines("J", 20250102u + d, 1);
  segmentGivesUp +=
      junkDateLines("J", 19000000u, 1019) + "AEX,I,20250107\nS1,D,20250107,1,1,1,3.00,9\n";
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::uint32_t> froms;
  } cases[] = {
      {"more than 1,024 dates mid-year",
       insertedBefore(dayOrdered(30, 40), "AEX,I,20250116", junkDateLines("J", 19000000u, 1100)),
       {0u, 20250103u, 20250110u, 20250120u, 20250125u, 99999999u}},
      {"one segment of seven gives up", segmentGivesUp, {0u, 20250102u, 20250106u, 20250107u}},
      {"each stock's lines together, the index lines last",
       grouped,
       {0u, 20250103u, 20250150u, 20250200u, 99999999u}},
      {"a line of 1,143 bytes and a quote line",
       insertedBefore(dayOrdered(3, 20), "S5,D,20250102",
                      std::string(1143, 'x') + "S7,D,20250103,1,1,1,7.77,9\n"),
       {0u, 20250102u, 20250103u, 20250104u}},
      {"an empty second field",
       insertedBefore(dayOrdered(3, 20), "S5,D,20250103", "S3,,20250103,1,1,1,99.99,5\n"),
       {0u, 20250102u, 20250103u, 20250104u}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    writeFile(dir.file("f"), c.bytes);
    SCOPED_TRACE(c.what);
    expectReadingsMatch(dir.file("f"), c.bytes, c.froms);
    if (HasFatalFailure()) return;
  }
}

// A small quote file of two trading days, the second `last`, each with two quotes, after the
// header `header`.
std::string twoDays(const std::string& last, const std::string& header = kQuoteHeader) {
  std::string bytes = header + "AEX,I,20250102,1\n";
  bytes += "A,D,20250102,1,1,1,10.50,9\nB,D,20250102,1,1,1,11.50,9\nAEX,I," + last + ",1\n";
  return bytes + "A,D," + last + ",1,1,1,12.50,9\nB,D," + last + ",1,1,1,13.50,9\n";
}

// Writes `bytes` over the file `path` in place, the same file truncated and written anew, at a
// later modification time than it had, as a downloader that overwrites a file would.
void overwriteInPlace(const std::string& path, const std::string& bytes) {
  namespace fs = std::filesystem;
  fs::file_time_type written = fs::last_write_time(path);
  std::ofstream(path, std::ios::binary) << bytes;
  fs::last_write_time(path, written + std::chrono::seconds(5));
}

// The index kept of a range's quote file answers only for the version of the file it was read
// of: the same file written anew since, of the same size, is read as it is now.
TEST(QuoteFile, AKeptIndexAnswersOnlyForTheVersionItWasReadOf) {
  TempDir dir;
  const std::string path = dir.file("2025.PRN");
  writeFile(path, twoDays("20250103"));
  ReadingPool pool(ReadingPool::Budget{1, 0});
  QuoteFileIndexes kept;
  {
    QuoteReadings keeping(pool);
    QuoteFile file(keeping);
    ASSERT_EQ(file.open(path), ReadResult::done);
    ASSERT_EQ(file.indexTradingDays(kept), ReadResult::done);
    ASSERT_TRUE(kept.has(path));
  }
  // Of the same size: only the time of the change tells it.
  overwriteInPlace(path, twoDays("20250109"));
  ASSERT_EQ(std::filesystem::file_size(path), twoDays("20250103").size());
  QuoteReadings ranged(pool);
  ranged.useIndexes(kept);
  QuoteFile last(ranged), dates(ranged), search(ranged), quotes(ranged);
  for (QuoteFile* file : {&last, &dates, &search, &quotes}) {
    ASSERT_EQ(file->open(path), ReadResult::done);
  }
  TradingDay lastDay;
  ASSERT_EQ(last.findLastTradingDay(lastDay), ReadResult::done);
  EXPECT_EQ(lastDay.date, 20250109u);
  std::vector<std::uint32_t> between;
  ASSERT_EQ(dates.readIndexDatesBetween(20250101, 20251231, between), ReadResult::done);
  EXPECT_EQ(between, (std::vector<std::uint32_t>{20250102, 20250109}));
  std::optional<TradingDay> found;
  ASSERT_EQ(search.findTradingDayFrom(20250103, found), ReadResult::done);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->date, 20250109u);
  std::vector<QuoteRow> rows;
  TradingDay day;
  day.date = 20250109;
  ASSERT_EQ(quotes.readQuotesOf(day, rows), ReadResult::done);
  EXPECT_EQ(pairsOf(rows), (Quotes{{"A", "12.50"}, {"B", "13.50"}}));
}

// The quotes of a day found by a search are read from the version of the file it was found in:
// from a new file renamed over it, from the start; not at all from the same file written anew
// in place, where the day found is that of a version that is gone.
TEST(QuoteFile, ADayFoundInAVersionWrittenAnewSinceIsNotRead) {
  struct Case {
    const char* what;
    bool renamed;
    bool inPlace;
    ReadResult result;
  };
  const Case cases[] = {{"left alone", false, false, ReadResult::done},
                        {"renamed over", true, false, ReadResult::done},
                        {"written anew in place", false, true, ReadResult::cannotRead}};
  TempDir dir;
  const std::string path = dir.file("2025.PRN");
  ReadingPool pool(ReadingPool::Budget{1, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(path, twoDays("20250103"));
    QuoteReadings readings(pool);
    std::optional<TradingDay> found;
    {
      QuoteFile search(readings);
      ASSERT_EQ(search.open(path), ReadResult::done);
      ASSERT_EQ(search.findTradingDayFrom(20250103, found), ReadResult::done);
      ASSERT_TRUE(found.has_value());
    }
    // The new version holds the same day, its lines earlier than in the old one.
    const std::string moved = twoDays("20250103", "CODE,NAME,DATE\n");
    if (c.inPlace) {
      overwriteInPlace(path, moved);
    } else if (c.renamed) {
      writeFile(dir.file("new.PRN"), moved);
      std::filesystem::rename(dir.file("new.PRN"), path);
    }
    QuoteFile quotes(readings);
    ASSERT_EQ(quotes.open(path), ReadResult::done);
    std::vector<QuoteRow> rows;
    EXPECT_EQ(quotes.readQuotesOf(*found, rows), c.result);
    if (c.result == ReadResult::done) {
      EXPECT_EQ(pairsOf(rows), (Quotes{{"A", "12.50"}, {"B", "13.50"}}));
    }
  }
}

TEST(QuoteFile, IndexLinesByTheirFields) {
  const struct {
    std::string line;
    std::uint32_t date;  // 0 for a line that is no index line
  } cases[] = {
      {"AEX,X,19980105\n", 19980105u},
      {"AEX,,19980105\n", 0},
      {",AEX,,X,,19980105", 19980105u},
      {"AEX,X,\n", 0},  // the line end is field 3
      {"AEX\n", 0},
      {"AEX ,X,19980105", 0},
      {"aex,X,19980105", 0},
      {"AEX,X, 1998-01-05", 1998u},
      {"AEX,X,19980105,1,2,3,45.60,9", 19980105u},
  };
  TempDir dir;
  for (const auto& c : cases) {
    writeFile(dir.file("f"), "AEX,X,29991231\n" + c.line);  // the header is never one
    LineReader reader;
    TradingDay last;
    ASSERT_TRUE(reader.open(dir.file("f").c_str()) &&
                readLargestIndexDate(reader, last) == ReadResult::done);
    EXPECT_EQ(last.date, c.date) << c.line;
  }
}

}  // namespace
}  // namespace stockscreen
