// One reading object per quote file of a run: it opens the file once and answers the run's
// questions of it (the last trading day, the first trading day on or after a date, the quotes
// of a day) from the one open file, running its own order of fallback: the index of this very
// file kept for a range of days, what was read ahead of it, then the reading in segments, then
// the reading alone resumed where a search left off, then the reading alone from the start;
// each of its readings is of one version of the file (one_version.h). Beside them, what the
// run's quote files read ahead and from which size; the run driver says only when a day may
// start them (run/day.cc, runDatePhases), and the stock list's readings ahead are its own
// (stock_list.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "input/day_index.h"
#include "input/day_quotes.h"
#include "input/quote_file_indexes.h"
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

// The readings of a run's quote files on the threads of its pool, and what they read ahead
// while earlier phases run: the index of the trading days of the file searched for the
// reference trading day, the target quotes and the reference quotes. Each QuoteFile takes what
// was read ahead of its own file, or reads.
class QuoteReadings {
 public:
  explicit QuoteReadings(ReadingPool& pool)
      : pool_(pool), tradingDays_(pool), targetQuotes_(pool), referenceQuotes_(pool) {}

  // A run of a day of a range: the files that `indexes` holds are neither searched nor read
  // whole again, but answered from their indexes, and a day's quotes read from its own lines.
  void useIndexes(const QuoteFileIndexes& indexes) { indexes_ = &indexes; }

  // The file `path` will be searched for the first trading day on or after a date: its index
  // of trading days is read ahead, unless one is read ahead already.
  void willSearch(const std::string& path);

  // The quotes of `date` will be read from `path` after the stock list: they are read ahead
  // from the start, unless the last trading day was searched in that file (its quotes are then
  // read in their turn, from where the search found the day's first line).
  void willReadQuotes(const std::string& path, std::uint32_t date);

  // A day of a range whose reference trading day will be searched in `path`: when the index
  // of that file is kept, the quotes of its first trading day on or after `from` are read ahead
  // from the day's own lines, as the search will find the day in that same index.
  void willReadQuotesFrom(const std::string& path, std::uint32_t from);

 private:
  friend class QuoteFile;

  ReadingPool& pool_;
  const QuoteFileIndexes* indexes_ = nullptr;
  std::string lastDaySearched_;  // the file searched for the last trading day, if any
  ReadAhead<TradingDayIndex> tradingDays_;
  ReadAhead<std::vector<QuoteRow>> targetQuotes_;
  ReadAhead<std::vector<QuoteRow>> referenceQuotes_;  // once the reference day is found
};

class QuoteFile {
 public:
  explicit QuoteFile(QuoteReadings& readings) : readings_(readings) {}

  // Opens the quote file `name`; cannotOpen when it cannot be opened.
  ReadResult open(const std::string& name);

  // The largest date of all index lines, or 0 when there is none.
  ReadResult findLastTradingDay(TradingDay& last);

  // Reads the index of the trading days of this file, a regular file, for the runs of a range,
  // and keeps it in `indexes` with the version it was read of; a file of another kind, one that
  // changed while it was read (its size or modification time), or one of too many dates, is
  // left to each run.
  ReadResult indexTradingDays(QuoteFileIndexes& indexes);

  // The first index date in file order that is not earlier than `from`, answered from the index
  // of trading days read ahead when that is of this file. The quotes of the day found are then
  // read ahead from where the day's first line starts.
  ReadResult findTradingDayFrom(std::uint32_t from, std::optional<TradingDay>& found);

  // The dates of the index lines from `from` to `to`, in file order, read from the start; a
  // date that repeats may be given once.
  ReadResult readIndexDatesBetween(std::uint32_t from, std::uint32_t to,
                                   std::vector<std::uint32_t>& dates);

  // The value of the first index line of each date from `from` to `to` (IndexValue), answered
  // from the index of this file kept for a range, else read from the start.
  ReadResult readIndexValuesBetween(std::uint32_t from, std::uint32_t to,
                                    std::vector<IndexValue>& values);
  // Appends, in file order, the code and price text of every quote line dated `searched.date`:
  // taken from what was read ahead of this file, else read from where a search of this file found
  // the day's first line, else from the start. A day found in a version of this file that it no
  // longer is (changed in place since) cannot be read: its date is that version's.
  ReadResult readQuotesOf(const TradingDay& searched, std::vector<QuoteRow>& quotes);

  // Which version of which file the reader opened is now, for the readings that must be of one.
  platform::FileVersion version() const { return platform::versionOf(reader_.handle()); }

 private:
  // The index kept of this very version of the file for a range of days, if any.
  const QuoteFileIndexes::Kept* keptIndex() const;

  QuoteReadings& readings_;
  std::string name_;
  LineReader reader_;
};

}  // namespace stockscreen
