// One reading object per quote file of a run: it opens the file once and answers the run's
// questions of it (the last trading day, the first trading day on or after a date, the quotes
// of a day) from the one open file, running its own order of fallback: what was read ahead of
// this very file, then the reading in segments, then the reading alone resumed where a search
// left off, then the reading alone from the start. The run driver only opens, prints and asks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "input/day_index.h"
#include "input/day_quotes.h"
#include "input/read_result.h"
#include "input/rows.h"
#include "input/segments.h"
#include "input/trading_day_search.h"
#include "text/line_reader.h"
#include "threads/pool.h"
#include "threads/read_ahead.h"

namespace stockscreen {

// The size from which a quote file is read ahead on another thread: a smaller one is read
// sooner in its turn than a thread is started and joined.
inline constexpr std::uint64_t kQuoteFileAhead = kSegmentBytes;

class QuoteFile {
 public:
  explicit QuoteFile(ReadingPool& pool) : pool_(pool) {}

  // Opens the quote file `name`.
  ReadResult open(const std::string& name);

  // The largest date of all index lines, or 0 when there is none.
  ReadResult findLastTradingDay(TradingDay& last);

  // The first index date in file order that is not earlier than `from`, answered from the index
  // of trading days read ahead in `ahead` when that is of this file.
  ReadResult findTradingDayFrom(std::uint32_t from, ReadAhead<TradingDayIndex>& ahead,
                                std::optional<TradingDay>& found);

  // Appends, in file order, the code and price text of every quote line dated `day.date`: taken
  // from `ahead` when that read this file, else read from where a search of this file found the
  // day's first line, else from the start.
  ReadResult readQuotesOf(const TradingDay& day, ReadAhead<std::vector<QuoteRow>>* ahead,
                          std::vector<QuoteRow>& quotes);

 private:
  // Which file the reader opened, for the readings that must be of that one version.
  platform::FileIdentity identity() const { return platform::identityOf(reader_.handle()); }

  ReadingPool& pool_;
  std::string name_;
  LineReader reader_;
};

// Starts reading the index of trading days of the quote file `path` ahead, in segments.
void readTradingDaysAhead(ReadAhead<TradingDayIndex>& ahead, ReadingPool& pool,
                          const std::string& path);

// Starts reading the quotes of `day` from the quote file `path` ahead, in segments: resumed
// where a search found the day's first line when the file is the one searched, else from the
// start.
void readQuotesAhead(ReadAhead<std::vector<QuoteRow>>& ahead, ReadingPool& pool,
                     const std::string& path, const TradingDay& day);

}  // namespace stockscreen
