// The line reader and the quote file readings against the slow readings of the tests, on any
// bytes: the lines, the largest index date, the first index date from a few dates on, and the
// quotes of the day found, read from the start and read on from its index line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "input/quote_file.h"
#include "slow_reading.h"
#include "text/line_reader.h"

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
  check(lines == testing::slowLines(bytes), "lines differ from the slow reading");

  TradingDay last;
  check(reader.open(path.c_str()) && readLargestIndexDate(reader, last), "largest: read");
  const std::uint32_t largest = last.date;
  check(largest == testing::slowLargestIndexDate(bytes), "largest index date differs");
  if (last.resumable) {
    std::vector<QuoteRow> resumed;
    check(reader.open(path.c_str()) && reader.seek(last.resumeOffset) &&
              readQuotesFrom(reader, largest, resumed),
          "last day's quotes: read");
    check(pairsOf(resumed) == testing::slowQuotesOfDate(bytes, largest),
          "last day's quotes differ");
  }

  for (std::uint32_t from : {0u, 19980101u, 19980316u, 20000000u, largest, largest + 1}) {
    std::optional<TradingDay> day;
    check(reader.open(path.c_str()) && findIndexDateFrom(reader, from, day), "search: read");
    std::optional<std::uint32_t> expected = testing::slowIndexDateFrom(bytes, from);
    check(day.has_value() == expected.has_value(), "trading day found or not");
    if (!day) continue;
    check(day->date == *expected, "trading day differs");
    auto quotes = testing::slowQuotesOfDate(bytes, day->date);
    std::vector<QuoteRow> fresh;
    check(reader.open(path.c_str()) && readQuotesOfDate(reader, day->date, fresh), "quotes");
    check(pairsOf(fresh) == quotes, "quotes of the day differ");
    if (day->resumable) {
      std::vector<QuoteRow> resumed;
      check(reader.open(path.c_str()) && reader.seek(day->resumeOffset) &&
                readQuotesFrom(reader, day->date, resumed),
            "resumed quotes: read");
      check(pairsOf(resumed) == quotes, "resumed quotes of the day differ");
    }
  }
  return 0;
}
