// The run driver: the phases of a run in their order, each opening its input files, asking their
// reading objects and printing what came of them; every message of a run is printed here.
#include "run/run.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "eval/code_index.h"
#include "eval/followup.h"
#include "eval/performance.h"
#include "eval/quote_matching.h"
#include "eval/stock_table.h"
#include "input/quote_file.h"
#include "input/stock_list.h"
#include "platform/platform.h"
#include "report/extra_files.h"
#include "report/followup_file.h"
#include "report/ranking.h"
#include "report/report_file.h"
#include "report/report_naming.h"
#include "run/arguments.h"
#include "run/help_text.h"
#include "run/trading_dates.h"
#include "text/format.h"
#include "threads/pool.h"

namespace stockscreen {

namespace {

// The stock rows of the stock list and the index of their codes.
struct StockRows {
  std::vector<StockRow> rows;
  CodeIndex codes;
};

// The stock rows from the stock list's entries, trimmed, and the index of their codes.
void makeStockRows(std::vector<ListedStock>&& listed, StockRows& stocks) {
  trimStockList(listed);
  addStockRows(stocks.rows, std::move(listed));
  stocks.codes = CodeIndex(stocks.rows);
}

// A day of a range whose report is named on a thread while the days after it run (the report
// alone, without the files beside it, which are named after it). What the console writes
// meanwhile is held back behind the day's lines, and the day's part of the follow-up file
// waits, until the naming is known: the held-back text then follows the error of a report that
// could not be named, and the follow-up keeps the day only when its report has its name. The
// writer of the day's report is the day's too: the lines it leaves unwritten, which the naming
// writes on its thread, stay until the naming ends; where memory is not limited, they are all
// of the report's lines, held in memory.
struct NamingDay final : CrLfWriter::Insert {
  NamingDay(CrLfWriter& out, ReadingPool& pool, Followup& days)
      : console(out), naming(pool), followup(days), holdsLines(!platform::memoryIsLimited()) {}
  ~NamingDay() { finish(); }

  // The writer of the report `file` of `lines` lines, in place of the one before; the naming
  // of the day before has ended.
  CrLfWriter& reportWriter(platform::Handle file, std::size_t lines) noexcept;

  // Room for the lines of a report of `lines` lines, at least a CR LF writer's buffer; none
  // where memory is limited or could not be had, and the writer then holds them in its own.
  // The naming of the day before has ended.
  std::span<char> roomForLines(std::size_t lines) noexcept;

  // Waits for the naming, if a day's is under way, and gives the text that belongs before
  // what the console held back since.
  std::string_view text() noexcept override;

  // The same, with the console's held-back text written out after that text.
  void finish() noexcept { console.release(text()); }

  CrLfWriter& console;
  ReportNaming naming;
  Followup& followup;
  bool underWay = false;
  std::uint32_t date = 0;
  bool followupLost = false;  // memory ran out as the day was taken aside for the follow-up
  char error[64] = {};
  const bool holdsLines;
  std::vector<char> lines;           // room for a report's lines
  std::optional<CrLfWriter> report;  // the writer of the report written last
};

// The state of one run, from the argument to the report.
struct Run {
  Run(CrLfWriter& out, ReadingPool& threads) : console(out), pool(threads) {}

  CrLfWriter& console;
  Arguments arguments;
  // Every thread of the run (of the range, for a day of a range), made before the run and
  // joined after it, and the readings of the input files on them, which read ahead what later
  // phases ask for.
  ReadingPool& pool;
  QuoteReadings quoteReadings{pool};
  StockListReadings<StockRows> stockListReadings{pool, makeStockRows};
  std::uint32_t targetDate = 0;
  std::uint32_t referenceDate = 0;
  TradingDay referenceTradingDay;
  std::string lastDayFile;  // the quote file searched for the last trading day, if any
  TradingDay lastTradingDay;
  FileNames names;
  StockTable table;
  CodeIndex codes;                // of the stock rows of the table
  LastQuotes lastTargetQuotes;    // each stock row's, once no target quote names a new stock
  GroupTable groups;              // the groups' statistics, for the CSV file and the chart
  Followup* followup = nullptr;   // a day of a range: what the follow-up file takes of it
  Run* dayAfter = nullptr;        // a day of a range: the run of the range's next day, if any
  Run* secondDayAfter = nullptr;  // and of the day after that
  NamingDay* naming = nullptr;    // a day of a range: where its report may be named meanwhile
  char dayText[11] = {};          // a day of a range: its date, the run's argument
};

// Each phase returns false when it stopped the run, after printing its message.

bool reportOpenError(Run& run, const char* name) {
  run.console.print("Error: cannot open file %s\n", name);
  return false;
}

// Opens an input file with its reading object, printing the message of a failure.
template <typename Reader>
bool openInput(Run& run, Reader& reader, const std::string& name) {
  return reader.open(name) != ReadResult::cannotOpen || reportOpenError(run, name.c_str());
}

// Opens an input file and prints that its reading starts, `message` naming it with "%s".
template <typename Reader>
bool startReading(Run& run, Reader& reader, const std::string& name, const char* message) {
  if (!openInput(run, reader, name)) return false;
  run.console.print(message, name.c_str());
  run.console.flush();
  return true;
}

bool reportReadError(Run& run, const std::string& name) {
  run.console.print("Error: cannot read file %s\n", name.c_str());
  return false;
}

void printSkipped(Run& run, const std::vector<std::size_t>& skipped) {
  for (std::size_t i : skipped) {
    run.console.print("*** Skipped: %s\n", run.table.stocks[i].name.c_str());
  }
}

// Without an argument the target date is the last trading day of the clock year's quote file.
bool findTargetDate(Run& run, unsigned clockYear) {
  if (run.arguments.date != nullptr) {
    run.targetDate = targetDateOfArgument(run.arguments.date);
    return true;
  }
  std::string name = lastTradingDayFile(clockYear);
  if (!platform::entryExists(name.c_str())) {
    run.console.print("Error: file %s does not exist\n", name.c_str());
    return false;
  }
  QuoteFile file(run.quoteReadings);
  if (!startReading(run, file, name, "Searching last trading day in %s\n")) return false;
  // Meanwhile the previous year's file of the clock year and the stock list, whose name is the
  // same for every date, are read ahead.
  run.quoteReadings.willSearch(quoteFileName(clockYear - 1u));
  run.stockListReadings.willLoad(fileNamesFor(0).stockList);
  if (file.findLastTradingDay(run.lastTradingDay) != ReadResult::read) {
    return reportReadError(run, name);
  }
  run.targetDate = run.lastTradingDay.date;
  run.lastDayFile = name;
  return true;
}

bool checkInputsExist(Run& run) {
  for (const std::string* name :
       {&run.names.previousQuoteFile, &run.names.currentQuoteFile, &run.names.stockList}) {
    if (!platform::entryExists(name->c_str())) {
      run.console.print("Error: file %s does not exist\n", name->c_str());
      return false;
    }
  }
  return true;
}

bool findReferenceTradingDay(Run& run) {
  const std::string& name = run.names.previousQuoteFile;
  QuoteFile file(run.quoteReadings);
  if (!openInput(run, file, name)) return false;
  run.console.print("Searching %8u in %s\n", run.referenceDate, name.c_str());
  run.console.flush();
  std::optional<TradingDay> found;
  if (file.findTradingDayFrom(run.referenceDate, found) != ReadResult::read) {
    return reportReadError(run, name);
  }
  if (!found) {
    run.console.print("Error: no trading day on or after %8u in %s\n", run.referenceDate,
                      name.c_str());
    return false;
  }
  run.referenceTradingDay = *found;
  return true;
}

bool loadStocks(Run& run) {
  const std::string& name = run.names.stockList;
  StockListFile<StockRows> file(run.stockListReadings);
  if (!startReading(run, file, name, "Loading stock data from %s\n")) return false;
  StockRows stocks;
  if (file.load(stocks) != ReadResult::read) return reportReadError(run, name);
  // Moving the rows keeps them where the index found them.
  run.table.stocks = std::move(stocks.rows);
  run.codes = std::move(stocks.codes);
  return true;
}

// Loads the quotes of a trading day, taken from what was read ahead of the same file, or read
// on from where the search for the day found its first line, or from the start.
bool loadQuotes(Run& run, const std::string& name, const TradingDay& day,
                std::vector<QuoteRow>& quotes) {
  QuoteFile file(run.quoteReadings);
  if (!startReading(run, file, name, "Loading quotes from %s\n")) return false;
  return file.readQuotesOf(day, quotes) == ReadResult::read || reportReadError(run, name);
}

bool loadTargetQuotes(Run& run) {
  TradingDay day;
  day.date = run.targetDate;
  // The last trading day of the clock year's file: that file names the target year again,
  // unless its index lines are dated in another year.
  if (run.lastDayFile == run.names.currentQuoteFile) day = run.lastTradingDay;
  return loadQuotes(run, run.names.currentQuoteFile, day, run.table.targetQuotes);
}

bool loadReferenceQuotes(Run& run) {
  return loadQuotes(run, run.names.previousQuoteFile, run.referenceTradingDay,
                    run.table.referenceQuotes);
}

bool checkForNewStocks(Run& run) {
  std::optional<std::size_t> newStock = findNewStock(run.table, run.codes, run.lastTargetQuotes);
  if (!newStock) return true;
  run.console.print("*** New: %s\n", run.table.targetQuotes[*newStock].code.c_str());
  run.console.print("*** Add to %s!\n", run.names.stockList.c_str());
  return false;
}

void matchAndCompute(Run& run) {
  const CodeIndex& codes = run.codes;
  std::vector<std::size_t> skipped;
  matchReferencePrices(run.table, codes, skipped);
  printSkipped(run, skipped);

  run.console.print("Performing data checks and calculations\n");
  run.console.flush();
  skipped.clear();
  matchTargetPrices(run.table, codes, run.lastTargetQuotes, skipped);
  LastQuotes().swap(run.lastTargetQuotes);
  printSkipped(run, skipped);
  releaseQuotes(run.table);

  skipped.clear();
  run.groups = computePerformance(run.table, skipped);
  printSkipped(run, skipped);
}

std::string_view NamingDay::text() noexcept {
  if (!underWay) return {};
  underWay = false;
  if (!naming.named()) {
    followup.dropPreparedDay();
    return {error, formatText(error, sizeof error, "Error: cannot write file %s\n", naming.path())};
  }
  if (followupLost) {
    followup.giveUp(date);
  } else {
    followup.keepPreparedDay();
  }
  return {};
}

std::span<char> NamingDay::roomForLines(std::size_t count) noexcept {
  if (!holdsLines) return {};
  std::size_t bytes = std::max(count * kUsualReportLineBytes, CrLfWriter::kBufferBytes);
  try {
    if (lines.size() < bytes) lines.resize(bytes);
  } catch (const std::bad_alloc&) {
    return {};
  }
  return lines;
}

CrLfWriter& NamingDay::reportWriter(platform::Handle file, std::size_t count) noexcept {
  return report.emplace(file, roomForLines(count));
}

// Writes the report's lines and names the file. For a day of a range that writes the report
// alone, it is named on a thread while the next days run, after its last lines, which the day's
// writer holds, are written there; false when the writing or the naming failed here.
bool writeAndNameReport(Run& run, platform::NewFile& file, const std::vector<std::size_t>& ranked,
                        const char* name) {
  NamingDay* naming = run.naming;
  if (naming == nullptr || run.arguments.csv || run.arguments.chart) {
    return writeReportLines(file, run.table, ranked) && platform::publishNewFile(file, name);
  }
  CrLfWriter& out = naming->reportWriter(file.handle, ranked.size());
  if (!putReportLines(out, run.table, ranked)) {
    platform::discardNewFile(file);
    return false;
  }
  if (!naming->naming.start(file, name, out.unwritten())) {
    if (out.flush()) return platform::publishNewFile(file, name);
    platform::discardNewFile(file);
    return false;
  }
  naming->underWay = true;
  naming->date = run.targetDate;
  naming->followupLost = false;
  run.console.holdBack(*naming);
  return true;
}

bool writeReport(Run& run, const std::vector<std::size_t>& ranked, ExtraFiles& files) {
  // The report of the day before, if it is still being named, has its name first.
  if (run.naming != nullptr) run.naming->finish();
  const char* name = run.names.reportFile.c_str();
  // The older CSV file and chart go first: no instant leaves them without their report.
  removeOlderFiles(files);
  if (platform::entryExists(name)) {
    run.console.print("Already existing file %s will be deleted.\n", name);
    if (unsigned error = platform::deleteFile(name)) {
      run.console.print("Error (SYS%04u): cannot delete file %s\n", error, name);
      return false;
    }
  }
  platform::NewFile file;
  if (!platform::createNewFile(name, file)) return reportOpenError(run, name);
  run.console.print("\nFile %s is being created\n", name);
  run.console.flush();
  if (!writeAndNameReport(run, file, ranked, name)) {
    run.console.print("Error: cannot write file %s\n", name);
    return false;
  }
  return true;
}

// Announces one of the files beside the report and waits for its naming. The report is there:
// any failure of the file, memory included, is that file's, and the run goes on.
void finishExtraFile(CrLfWriter& console, FileAhead& file) {
  const char* name = file.path().c_str();
  console.print("File %s is being created\n", name);
  console.flush();
  bool named = false;
  try {
    named = file.result();
  } catch (const std::bad_alloc&) {
  }
  if (!named) console.print("Error: cannot write file %s\n", name);
}

// The CSV file and the chart, named after the report, each whether or not the other could be.
// Both threads end before either file is made on the run's own thread, which then has the
// memory that the one-thread run has.
void finishExtraFiles(Run& run, ExtraFiles& files) {
  if (run.arguments.csv) files.csv.release();
  if (run.arguments.chart) files.chart.release();
  files.csv.wait();
  files.chart.wait();
  if (run.arguments.csv) finishExtraFile(run.console, files.csv);
  if (run.arguments.chart) finishExtraFile(run.console, files.chart);
}

// "--help" or "--version" (or "-h", "-V") as the only argument prints the usage or the version
// instead of a run; too many arguments, or one such as "--hlp" that is no option, stop it, and
// so does a range without its dates of eight digits.
bool checkArguments(CrLfWriter& console, const Arguments& arguments) {
  switch (arguments.kind) {
    case Arguments::Kind::help:
      console.write(kUsage);
      return false;
    case Arguments::Kind::version:
      console.write(kVersion);
      return false;
    case Arguments::Kind::tooMany:
      console.print("Error: only YYYYMMDD can be used as an argument\n");
      return false;
    case Arguments::Kind::noRangeDate:
      console.print("Error: --from needs a date YYYYMMDD\n");
      return false;
    case Arguments::Kind::badRangeDate:
      console.print("Error: %s is not a date YYYYMMDD of eight digits\n", arguments.badDate);
      return false;
    case Arguments::Kind::screen:
      break;
  }
  return true;
}

// Phases 1 to 6: the argument, the dates and the file names, up to the reference trading day.
bool runDatePhases(Run& run) {
  unsigned clockYear = platform::localYear();
  if (!findTargetDate(run, clockYear)) return false;
  run.names = fileNamesFor(run.targetDate);
  if (!checkInputsExist(run)) return false;
  // The readings of the phases to come may start ahead.
  run.quoteReadings.willSearch(run.names.previousQuoteFile);
  run.stockListReadings.willLoad(run.names.stockList);
  run.quoteReadings.willReadQuotes(run.names.currentQuoteFile, run.targetDate);
  run.referenceDate = referenceDateOf(run.targetDate);
  return findReferenceTradingDay(run);
}

// A day of a range whose turn comes next: its input files are read ahead, as its own run reads
// them ahead once its turn comes, which then takes what was read of the files it opens. A
// failure leaves each file to that run; nothing is printed.
void readInputsAhead(Run& run) noexcept {
  try {
    std::uint32_t targetDate = targetDateOfArgument(run.arguments.date);
    FileNames names = fileNamesFor(targetDate);
    run.stockListReadings.willLoad(names.stockList);
    run.quoteReadings.willReadQuotes(names.currentQuoteFile, targetDate);
    run.quoteReadings.willReadQuotesFrom(names.previousQuoteFile, referenceDateOf(targetDate));
  } catch (...) {
  }
}

// A day of a range that has loaded its stock list: the stock lists of the next two days, the
// input that takes longest to make ready, are read ahead, unless they are already.
void readStockListsOfDaysAfterAhead(Run& run) noexcept {
  for (Run* day : {run.dayAfter, run.secondDayAfter}) {
    if (day == nullptr) continue;
    try {
      day->stockListReadings.willLoad(run.names.stockList);  // one file for every day
    } catch (...) {
    }
  }
}

// A day of a range that has read its input files, or stopped before: the next day's files are
// read ahead while this day goes on. Read only after this day's readings, they are of the same
// version of each file or a newer one.
void readDayAfterAhead(Run& run) noexcept {
  if (run.dayAfter == nullptr) return;
  readInputsAhead(*run.dayAfter);
  run.dayAfter = nullptr;
}

// A day of a range that wrote its report: what the follow-up file takes of it, kept at once or,
// while the report is being named, once it has its name. The day is done: memory that runs out
// now is the follow-up file's.
void keepDayForFollowup(Run& run) {
  NamingDay* naming = run.naming;
  const bool named = naming == nullptr || !naming->underWay;
  try {
    run.followup->prepareDay(run.table, run.targetDate, run.referenceTradingDay.date);
  } catch (const std::bad_alloc&) {
    if (named) {
      run.followup->giveUp(run.targetDate);
    } else {
      naming->followupLost = true;
    }
    return;
  }
  if (named) run.followup->keepPreparedDay();
}

// The phases from the stock list to the report file.
void runStockPhases(Run& run) {
  if (!loadStocks(run)) return;
  readStockListsOfDaysAfterAhead(run);
  if (!loadTargetQuotes(run) || !checkForNewStocks(run) || !loadReferenceQuotes(run)) return;
  readDayAfterAhead(run);
  matchAndCompute(run);

  std::vector<std::size_t> ranked = keepRankedRows(run.table);
  ExtraFiles files(run.pool);
  if (run.arguments.csv || run.arguments.chart) copyRows(files, run.table);
  if (run.arguments.chart) {
    prepareChart(files, run.names.chartFile, ranked, run.groups, run.targetDate,
                 run.referenceTradingDay.date);
  }
  run.console.print("Sorting\n");
  run.console.flush();
  sortRankedRows(run.table, ranked);
  if (run.arguments.csv) {
    prepareCsv(files, run.names.csvFile, ranked, run.groups, run.targetDate,
               run.referenceTradingDay.date);
  }
  launchExtraFiles(files);
  if (!writeReport(run, ranked, files)) return;
  finishExtraFiles(run, files);
  if (run.followup != nullptr) keepDayForFollowup(run);
}

// The phases of a run, each stop printed.
void screen(Run& run) {
  try {
    if (!runDatePhases(run)) return;
  } catch (const std::bad_alloc&) {
    run.console.print("Error: cannot allocate enough memory\n");
    return;
  }
  try {
    runStockPhases(run);
  } catch (const std::bad_alloc&) {
    // The one-l spelling is the tool's own text for the stock phases, kept on purpose: scripts
    // tell the two allocation failures apart by it.
    run.console.print("Error: cannot alocate enough memory\n");
  }
}

// A run of one date, or of no date, as given by `arguments`.
void screenDay(CrLfWriter& console, const Arguments& arguments) {
  ReadingPool pool(ReadingPool::ofMachine());
  Run run(console, pool);
  run.arguments = arguments;
  screen(run);
}

// The days of a range, found before any of them is screened, and the indexes of the trading
// days of its quote files.
struct RangeDays {
  RangeDays(CrLfWriter& out, ReadingPool& threads, QuoteFileIndexes& kept)
      : console(out), indexes(kept), quoteReadings(threads) {
    quoteReadings.useIndexes(indexes);
  }

  CrLfWriter& console;
  QuoteFileIndexes& indexes;
  QuoteReadings quoteReadings;
  std::uint32_t from = 0;
  std::uint32_t to = 0;
  std::vector<std::uint32_t> days;
};

// A range reads each of its input files more than once: a pipe or a device, whose bytes only
// one reading may take and whose opening may wait for ever, stops it before its first day.
bool checkReadableAgain(CrLfWriter& console, const std::string& name) {
  if (!platform::isStreamEntry(name.c_str())) return true;
  console.print("Error: file %s is not a regular file, and a range reads it more than once\n",
                name.c_str());
  return false;
}

// Opens a quote file that the range needs, with today's messages for a missing one and for
// one that cannot be opened, and reads the index of its trading days unless it has one.
bool openRangeFile(RangeDays& range, QuoteFile& file, const std::string& name) {
  if (!platform::entryExists(name.c_str())) {
    range.console.print("Error: file %s does not exist\n", name.c_str());
    return false;
  }
  if (!checkReadableAgain(range.console, name)) return false;
  if (file.open(name) != ReadResult::read) {
    range.console.print("Error: cannot open file %s\n", name.c_str());
    return false;
  }
  if (range.indexes.has(name) || file.indexTradingDays(range.indexes) == ReadResult::read) {
    return true;
  }
  range.console.print("Error: cannot read file %s\n", name.c_str());
  return false;
}

// The quote file of the year before the range's first day, which its first days' runs search:
// indexed too when it can be, each of those runs reporting what stops it; false when it is no
// file to read more than once.
bool indexFileBeforeRange(RangeDays& range) {
  std::string name = quoteFileName(range.from / 10000 - 1u);
  if (range.indexes.has(name) || !platform::entryExists(name.c_str())) return true;
  if (!checkReadableAgain(range.console, name)) return false;
  try {
    QuoteFile file(range.quoteReadings);
    if (file.open(name) == ReadResult::read) (void)file.indexTradingDays(range.indexes);
  } catch (const std::bad_alloc&) {
  }
  return true;
}

bool reportRangeReadError(RangeDays& range, const std::string& name) {
  range.console.print("Error: cannot read file %s\n", name.c_str());
  return false;
}

// The last day of the range: its second date, or else the day a run without a date screens,
// the last trading day of the clock year's quote file.
bool findRangeEnd(RangeDays& range, const Arguments& arguments) {
  range.from = targetDateOfArgument(arguments.from);
  if (arguments.to != nullptr) {
    range.to = targetDateOfArgument(arguments.to);
    if (range.from <= range.to) return true;
    range.console.print("Error: the range's first date %08u is after its last date %08u\n",
                        range.from, range.to);
    return false;
  }
  std::string name = lastTradingDayFile(platform::localYear());
  QuoteFile file(range.quoteReadings);
  if (!openRangeFile(range, file, name)) return false;
  TradingDay last;
  if (file.findLastTradingDay(last) != ReadResult::read) return reportRangeReadError(range, name);
  range.to = last.date;
  return true;
}

// Every trading day of the range, from the quote file of each of its years.
bool findRangeDays(RangeDays& range) {
  for (std::uint32_t year = range.from / 10000; year <= range.to / 10000; ++year) {
    std::string name = quoteFileName(year);
    QuoteFile file(range.quoteReadings);
    if (!openRangeFile(range, file, name)) return false;
    std::vector<std::uint32_t> indexDates;
    if (file.readIndexDatesBetween(range.from, range.to, indexDates) != ReadResult::read) {
      return reportRangeReadError(range, name);
    }
    addRangeDays(year, indexDates, range.days);
  }
  orderRangeDays(range.days);
  if (!range.days.empty()) return indexFileBeforeRange(range);
  range.console.print("Error: no trading day from %08u to %08u\n", range.from, range.to);
  return false;
}

// The days of the range given by `arguments`, and the indexes of its quote files; false when
// the run stopped before any of them.
bool rangeDaysOf(CrLfWriter& console, ReadingPool& pool, const Arguments& arguments,
                 std::vector<std::uint32_t>& days, QuoteFileIndexes& indexes) {
  try {
    RangeDays range(console, pool, indexes);
    if (!findRangeEnd(range, arguments) || !findRangeDays(range)) return false;
    days = std::move(range.days);
    return true;
  } catch (const std::bad_alloc&) {
    console.print("Error: cannot allocate enough memory\n");
    return false;
  }
}

// Makes, writes and names the follow-up file `name` here, its lines made on the pool's threads;
// false when any of it failed, memory included, and then nothing of the new file is left.
bool makeFollowupFile(Followup& followup, const std::string& name) {
  try {
    ReadingPool pool(ReadingPool::ofMachine());
    FileAhead file(pool);
    file.prepare(name, [&pool, &followup] {
      followup.pairWithLastDay();
      return followupText(followupLines(pool, followup));
    });
    return file.result();
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The follow-up file of the days that wrote their reports, announced first, then written whole
// or not at all, an older one replaced; one that cannot be made, for whatever reason, deletes
// the older one, which would not agree with the reports.
void writeFollowupFile(CrLfWriter& console, Followup& followup, const std::string& name) {
  console.print("File %s is being created\n", name.c_str());
  console.flush();
  if (followup.complete() && makeFollowupFile(followup, name)) return;
  if (platform::entryExists(name.c_str())) (void)platform::deleteFile(name.c_str());
  console.print("Error: cannot write file %s\n", name.c_str());
}

// A follow-up file named after other days than the range's first and last, since days of it
// wrote no report: each older follow-up file of the range's days is named, left as it was,
// since it does not follow the new reports. Memory that runs out leaves them unnamed.
void reportOlderFollowupFiles(CrLfWriter& console, const std::vector<std::uint32_t>& days,
                              const std::string& written) {
  try {
    std::string rangeName;
    followupFileName(days.front(), days.back(), rangeName);
    if (written == rangeName) return;
    std::vector<std::string> names = platform::currentDirectoryEntries();
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      if (name == written || !isFollowupFileWithin(name, days.front(), days.back())) continue;
      console.print("Older follow-up file %s was left alone\n", name.c_str());
    }
  } catch (const std::bad_alloc&) {
  }
}

// Makes `run` the run of the range's day `day` alone, as given with the range's options, its
// quote files answered from `indexes`, what the follow-up file takes of it kept in `followup`.
void makeDayRun(Run& run, const Arguments& arguments, std::uint32_t day,
                const QuoteFileIndexes& indexes, Followup& followup, NamingDay& naming) {
  std::to_chars(run.dayText, run.dayText + sizeof run.dayText - 1, day);
  run.arguments.csv = arguments.csv;
  run.arguments.chart = arguments.chart;
  run.arguments.date = run.dayText;
  run.followup = &followup;
  run.naming = &naming;
  run.quoteReadings.useIndexes(indexes);
}

// The runs of a range at hand at a time: the day's and those of the next two days; or of the
// next day alone where memory is limited, so that the range holds little more than a day, and
// in a range of more than half a year of days, whose follow-up then holds more than a run.
constexpr std::size_t kRangeRuns = 3;
constexpr std::size_t kMostDaysWithThreeRuns = 130;
std::size_t rangeRunsAtHand(std::size_t days) {
  return platform::memoryIsLimited() || days > kMostDaysWithThreeRuns ? 2 : kRangeRuns;
}

// Every day of a range screened in turn, each as a run of that date alone, on the threads of
// the range's pool. `atHand` runs are at hand at a time: the day's, and those of the next
// days, whose stock lists are read ahead once the day has loaded its own, and the next day's
// quote files too once the day has read its own; and a day's report may be named while the
// days after it run, the last of them named before the range goes on. The first days' runs may
// be made already, their stock lists read ahead while the range looked for its days.
void screenDays(CrLfWriter& console, const Arguments& arguments,
                const std::vector<std::uint32_t>& days, const QuoteFileIndexes& indexes,
                Followup& followup, ReadingPool& pool, std::optional<Run> (&runs)[kRangeRuns],
                std::size_t atHand) {
  NamingDay naming(console, pool, followup);
  for (std::size_t k = 0; k < atHand && k < days.size(); ++k) {
    if (!runs[k]) runs[k].emplace(console, pool);
    makeDayRun(*runs[k], arguments, days[k], indexes, followup, naming);
  }
  for (std::size_t i = 0; i < days.size(); ++i) {
    std::optional<Run>& run = runs[i % atHand];
    Run* after[kRangeRuns - 1] = {};
    for (std::size_t ahead = 1; ahead < atHand && i + ahead < days.size(); ++ahead) {
      std::optional<Run>& later = runs[(i + ahead) % atHand];
      if (!later) {
        later.emplace(console, pool);
        makeDayRun(*later, arguments, days[i + ahead], indexes, followup, naming);
      }
      after[ahead - 1] = &*later;
    }
    run->dayAfter = after[0];
    run->secondDayAfter = after[1];
    screen(*run);
    readDayAfterAhead(*run);
    run.reset();
  }
  naming.finish();
}

// Every trading day of a range screened in turn, each as a run of that date alone, then the
// follow-up file.
void screenRange(CrLfWriter& console, const Arguments& arguments) {
  if (!checkReadableAgain(console, fileNamesFor(0).stockList)) return;
  platform::reuseFreedMemory();
  ReadingPool pool(ReadingPool::ofMachine());
  // The stock list, whose name is the same for every day, is read ahead for the first days:
  // for the first day where memory is limited, else for the first two.
  std::optional<Run> runs[kRangeRuns];
  for (std::size_t k = 0; k < (platform::memoryIsLimited() ? 1u : 2u); ++k) {
    runs[k].emplace(console, pool);
    runs[k]->stockListReadings.willLoad(fileNamesFor(0).stockList);
  }
  std::vector<std::uint32_t> days;
  QuoteFileIndexes indexes;
  if (!rangeDaysOf(console, pool, arguments, days, indexes)) return;
  // The follow-up file's name, named after the days, needs no memory once they are screened.
  std::string followupName;
  try {
    followupName.reserve(kFollowupNameBytes);
  } catch (const std::bad_alloc&) {
    console.print("Error: cannot allocate enough memory\n");
    return;
  }
  Followup followup;
  screenDays(console, arguments, days, indexes, followup, pool, runs, rangeRunsAtHand(days.size()));
  if (followup.empty()) return;
  followupFileName(followup.firstDate(), followup.lastDate(), followupName);
  writeFollowupFile(console, followup, followupName);
  reportOlderFollowupFiles(console, days, followupName);
}

}  // namespace

void runScreening(int argc, const char* const* argv, CrLfWriter& console) {
  Arguments arguments = readArguments(argc, argv);
  if (!checkArguments(console, arguments)) return;
  if (arguments.range) {
    screenRange(console, arguments);
  } else {
    screenDay(console, arguments);
  }
}

}  // namespace stockscreen
