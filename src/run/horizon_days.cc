// The horizons followed past the days that wrote their reports, from the quote files, each one
// opened anew for what it is asked: they are read once, at the end of the range.
#include "run/horizon_days.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "input/quote_file.h"
#include "input/quote_line.h"
#include "platform/platform.h"
#include "run/trading_dates.h"
#include "text/numbers.h"

namespace stockscreen {

namespace {

// The quote file of `year` opened for the range's readings, indexed unless it is already; false
// when it is missing, no regular file or cannot be opened.
bool openQuoteFile(QuoteFile& file, QuoteFileIndexes& indexes, std::uint32_t year) {
  const std::string name = quoteFileName(year);
  if (!platform::entryExists(name.c_str()) || platform::isStreamEntry(name.c_str())) return false;
  if (file.open(name) != ReadResult::done) return false;
  if (!indexes.has(name)) (void)file.indexTradingDays(indexes);
  return true;
}

// The index kept of `year`'s quote file while the file is the version indexed, which answers
// without opening the file and so without the memory of its reading.
const TradingDayIndex* keptIndexOf(const QuoteFileIndexes& indexes, std::uint32_t year) {
  const std::string name = quoteFileName(year);
  const QuoteFileIndexes::Kept* kept = indexes.of(name, platform::versionAt(name.c_str()));
  return kept != nullptr && !kept->index.gaveUp ? &kept->index : nullptr;
}

// The trading days of `year`'s quote file after `last`, in order.
std::vector<std::uint32_t> tradingDaysAfter(QuoteReadings& readings, QuoteFileIndexes& indexes,
                                            std::uint32_t year, std::uint32_t last) {
  std::vector<std::uint32_t> dates, days;
  if (const TradingDayIndex* kept = keptIndexOf(indexes, year)) {
    for (std::uint32_t date : kept->indexDates) {
      if (date > last) dates.push_back(date);
    }
  } else {
    QuoteFile file(readings);
    if (!openQuoteFile(file, indexes, year) ||
        file.readIndexDatesBetween(last + 1, kMostEightDigits, dates) != ReadResult::done) {
      return days;
    }
  }
  addRangeDays(year, dates, days);
  orderRangeDays(days);
  return days;
}

// The trading days after the range's last one that its longest horizon reaches.
void addTradingDaysAfter(Followup& followup, QuoteReadings& readings, QuoteFileIndexes& indexes) {
  const Horizons& horizons = followup.horizons();
  const std::uint32_t last = followup.tradingDays().back();
  std::vector<std::uint32_t> after = tradingDaysAfter(readings, indexes, last / 10000, last);
  if (after.size() < horizons.days[horizons.count - 1]) {
    std::vector<std::uint32_t> next = tradingDaysAfter(readings, indexes, last / 10000 + 1, last);
    after.insert(after.end(), next.begin(), next.end());
  }
  followup.addTradingDays(after);
}

// The quotes of each horizon's day that no day kept was, from its year's quote file.
void followHorizonDays(Followup& followup, QuoteReadings& readings, QuoteFileIndexes& indexes) {
  std::vector<QuoteRow> quotes;
  for (std::uint32_t date : followup.horizonDaysToRead()) {
    QuoteFile file(readings);
    if (!openQuoteFile(file, indexes, date / 10000)) continue;
    TradingDay day;
    day.date = date;
    quotes.clear();
    if (file.readQuotesOf(day, quotes) == ReadResult::done) followup.followWithQuotes(date, quotes);
  }
}

// The index's value on each trading day: the first index line's of its date, a value that is
// empty being none.
void readIndexValues(Followup& followup, QuoteReadings& readings, QuoteFileIndexes& indexes) {
  const std::vector<std::uint32_t>& days = followup.tradingDays();
  std::vector<std::optional<double>> values(days.size());
  for (std::uint32_t year = days.front() / 10000; year <= days.back() / 10000; ++year) {
    std::vector<IndexValue> read;
    if (const TradingDayIndex* kept = keptIndexOf(indexes, year)) {
      for (const TradingDayIndex::Day& day : kept->days) {
        if (day.indexed) read.push_back({day.date, day.indexValue});
      }
    } else {
      QuoteFile file(readings);
      if (!openQuoteFile(file, indexes, year) ||
          file.readIndexValuesBetween(days.front(), days.back(), read) != ReadResult::done) {
        continue;
      }
    }
    for (const IndexValue& index : read) {
      auto at = std::lower_bound(days.begin(), days.end(), index.date);
      if (at == days.end() || *at != index.date || index.date / 10000 != year) continue;
      auto k = static_cast<std::size_t>(at - days.begin());
      if (!values[k] && !index.value.empty()) values[k] = parsePrice(index.value);
    }
  }
  followup.setIndexValues(std::move(values));
}

}  // namespace

void followHorizonsPastTheDays(Followup& followup, QuoteFileIndexes& indexes, ReadingPool& pool) {
  if (followup.empty() || !followup.complete() || followup.tradingDays().empty() ||
      followup.horizons().count == 0) {
    return;
  }
  try {
    QuoteReadings readings(pool);
    readings.useIndexes(indexes);
    addTradingDaysAfter(followup, readings, indexes);
    followHorizonDays(followup, readings, indexes);
    readIndexValues(followup, readings, indexes);
    followup.finishHorizons();
  } catch (const std::bad_alloc&) {
    followup.letGo();
  }
}

}  // namespace stockscreen
