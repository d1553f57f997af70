// The readings of a yearly quote file (YYYY.PRN): its first line is a header; every further
// line is split at commas. An index line has field 1 "AEX" and its trading date in field 3; a
// quote line has the stock code in field 1, the date in field 3 and the price text in field 7.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "text/line_reader.h"

namespace stockscreen {

// One quote of a day: field 1 and field 7 of its line, unchanged.
struct QuoteRow {
  std::string code;
  std::string price;
};

// Each reading takes a reader positioned at the start of the file and returns false when the
// file cannot be read to its end.

// A trading day found by a search of a quote file. So that its quotes need not be read again
// from the start of the file, the search also tells where the day's first line starts; when it
// saw too many dates to keep track, it is not resumable.
struct TradingDay {
  std::uint32_t date = 0;
  bool resumable = false;
  std::uint64_t resumeOffset = 0;  // the start of the first line dated `date`
};

// The largest date of all index lines, or 0 when there is none.
bool readLargestIndexDate(LineReader& reader, TradingDay& last);

// The first index date in file order that is not earlier than `from`; reading stops there.
bool findIndexDateFrom(LineReader& reader, std::uint32_t from, std::optional<TradingDay>& found);

// Appends, in file order, the code and price text of every quote line dated `date`.
bool readQuotesOfDate(LineReader& reader, std::uint32_t date, std::vector<QuoteRow>& rows);

// The same from the reader's position on, where a line starts that is not the header.
bool readQuotesFrom(LineReader& reader, std::uint32_t date, std::vector<QuoteRow>& rows);

// The quotes of a date read from a quote file on a second thread, while the caller does other
// work, so that they are at hand when the caller's turn to read them comes. The thread prints
// nothing and reports nothing: a reading that did not get to the end of the file (it could not
// be opened or read, or memory ran out) leaves nothing to take, and the caller reads the file
// itself. A build without the fast paths starts no thread.
class QuoteReadAhead {
 public:
  QuoteReadAhead() = default;
  ~QuoteReadAhead() { wait(); }
  QuoteReadAhead(const QuoteReadAhead&) = delete;
  QuoteReadAhead& operator=(const QuoteReadAhead&) = delete;

  // Starts reading the quotes of `date` from the file `path`, unless no thread can be started.
  void start(const std::string& path, std::uint32_t date);

  // Waits for the reading; when it read the whole file, moves its rows to the end of `rows`
  // and returns true. Returns false when nothing was started or the reading did not succeed.
  bool take(std::vector<QuoteRow>& rows);

 private:
  void wait() {
    if (thread_.joinable()) thread_.join();
  }

  std::thread thread_;
  bool complete_ = false;  // written by the thread, read after it is joined
  std::vector<QuoteRow> rows_;
};

}  // namespace stockscreen
