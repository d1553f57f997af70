// One day screened: the phases of a run of one target date, or of none, from the argument to
// the report and the files beside it. A day is computed, then committed: its console lines, the
// older report deleted, the new one created, written, flushed and named, the files beside it and
// what the follow-up of a range takes of it. A run of one day, or a day of a range in its turn,
// does both at once, printing as it goes; a day of a range computed ahead on another thread
// keeps its console and its files' texts until its turn, touching no file meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "eval/code_index.h"
#include "eval/followup.h"
#include "eval/performance.h"
#include "eval/quote_matching.h"
#include "eval/reference_match.h"
#include "eval/stock_table.h"
#include "input/quote_file.h"
#include "input/stock_list.h"
#include "platform/platform.h"
#include "report/extra_files.h"
#include "run/arguments.h"
#include "run/day_console.h"
#include "run/trading_dates.h"
#include "text/crlf_writer.h"
#include "threads/latest.h"
#include "threads/pool.h"

namespace stockscreen {

// The stock rows of the stock list and the index of their codes.
struct StockRows {
  std::vector<StockRow> rows;
  CodeIndex codes;
};

// The stock list as a range read it once, for its days that open that very version of it: they
// take its rows and share the index of their codes.
struct KeptStockList {
  StockRows stocks;
  platform::FileVersion version;
};

// What became of a day computed ahead.
enum class DayAhead {
  ready,    // computed up to its report, to be committed in its turn
  stopped,  // stopped, its message kept: its turn prints it and nothing else
  again,    // met what its turn might not meet (memory that ran out): computed again in its turn
};

// The report of a day computed ahead, written and flushed to an unnamed file ahead of its turn,
// which then only names it; or the failure of that writing, which its turn reports. A report
// not named is let go with it.
struct ReportAhead {
  ReportAhead() = default;
  ReportAhead(const ReportAhead&) = delete;
  ReportAhead& operator=(const ReportAhead&) = delete;
  ~ReportAhead() { platform::discardNewFile(file); }

  bool written() const { return failed || file.handle != platform::kNoHandle; }

  platform::NewFile file;
  bool failed = false;  // its writing or flush failed
};

// The state of one day, from the argument to the report.
struct Day {
  // A day printed as it goes, on `threads`, the run's (or the range's) pool.
  Day(CrLfWriter& out, ReadingPool& threads) : console(out), pool(threads) {}
  // A day whose console is kept until it is committed, on `threads`: computed `ahead` on a pool
  // of its own that starts none, or in its turn on the range's pool.
  Day(ReadingPool& threads, bool computedAhead) : pool(threads), ahead(computedAhead) {}

  DayConsole console;
  Arguments arguments;
  // Every thread the day's readings may use, made before the day and joined after it, and the
  // readings of the input files on them, which read ahead what later phases ask for.
  ReadingPool& pool;
  const bool ahead = false;
  QuoteReadings quoteReadings{pool};
  StockListReadings<StockRows> stockListReadings{pool, makeStockRows};
  std::uint32_t targetDate = 0;
  std::uint32_t referenceDate = 0;
  TradingDay referenceTradingDay;
  std::string lastDayFile;  // the quote file searched for the last trading day, if any
  TradingDay lastTradingDay;
  FileNames names;
  StockTable table;
  CodeIndex codes;                            // of the stock rows of the table, read by the day
  const CodeIndex* codeIndex = &codes;        // or the kept list's, whose codes are the same
  const KeptStockList* keptStocks = nullptr;  // a day of a range: the list it read once
  LastQuotes lastTargetQuotes;  // each stock row's, once no target quote names a new stock
  GroupTable groups;            // the groups' statistics, for the CSV file and the chart
  std::vector<std::size_t> ranked;
  std::optional<ExtraFiles> files;
  Followup* followup = nullptr;  // a day of a range: what the follow-up file takes of it
  // A day of a range over the kept stock list: the latest reference match a day of the range
  // made, taken when it is of this day's reference trading day and quote file; else this day
  // makes one and keeps it there for the days after it.
  Latest<ReferenceMatch>* references = nullptr;
  std::shared_ptr<const ReferenceMatch> takenReference;
  std::optional<platform::FileVersion> referenceRead;  // the version its reference quotes are of
  char dayText[11] = {};  // a day of a range: its date, the day's argument
  // What a day computed ahead made for its turn: the report's text and its part of the
  // follow-up (the files beside the report keep their texts themselves).
  std::string reportText;
  std::optional<FollowupDay> followupDay;
  ReportAhead reportAhead;

  static void makeStockRows(std::vector<ListedStock>&& listed, StockRows& stocks);
};

// Makes `day` the day `date` of a range given by `arguments` (its options), its quote files
// answered from `indexes`, its stock list from `keptStocks` if there is one, what the follow-up
// file takes of it kept in `followup`.
void makeRangeDay(Day& day, const Arguments& arguments, std::uint32_t date,
                  const QuoteFileIndexes& indexes, const KeptStockList* keptStocks,
                  Followup& followup);

// Computes and commits the day, printing every line as it comes.
void screenDayAlone(Day& day);

// Computes a day whose console is kept, nothing printed and no file touched; memory that runs
// out makes it `again`. Never throws.
DayAhead computeDayAhead(Day& day) noexcept;

// A day computed ahead and ready, whose report has no entry of its name yet: its report
// written and flushed now, on the day's thread, to a file without a name, for its turn to name.
// False when that cannot be done here and the turn writes the report itself: with the files
// beside the report, where an entry has its name or no unnamed file can be made, or where
// memory runs out. A failed write or flush is the day's, reported in its turn. Never throws.
bool writeReportAhead(Day& day) noexcept;

// A day so computed, in its turn: its kept lines printed on `out`, then, when it was ready,
// committed as a day in its turn commits.
void commitDayAhead(Day& day, DayAhead result, CrLfWriter& out);

}  // namespace stockscreen
