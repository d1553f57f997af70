// A day's phases in their order, each opening its input files, asking their reading objects and
// printing what came of them; then the day's commit. Every message of a day is printed here.
#include "run/day.h"

#include <charconv>
#include <new>
#include <utility>

#include "platform/platform.h"
#include "report/ranking.h"
#include "report/report_file.h"
#include "run/messages.h"

namespace stockscreen {

void Day::makeStockRows(std::vector<ListedStock>&& listed, StockRows& stocks) {
  trimStockList(listed);
  addStockRows(stocks.rows, std::move(listed));
  stocks.codes = CodeIndex(stocks.rows);
}

namespace {

// Each phase returns false when it stopped the day, after printing its message.

bool reportOpenError(Day& run, const std::string& name) {
  message::cannotOpen(run.console, name);
  return false;
}

// Opens an input file with its reading object, printing the message of a failure.
template <typename Reader>
bool openInput(Day& run, Reader& reader, const std::string& name) {
  return reader.open(name) != ReadResult::cannotOpen || reportOpenError(run, name);
}

// Opens an input file and prints that its reading starts, `message` naming it with "%s".
template <typename Reader>
bool startReading(Day& run, Reader& reader, const std::string& name, const char* message) {
  if (!openInput(run, reader, name)) return false;
  run.console.print(message, name.c_str());
  run.console.flush();
  return true;
}

bool reportReadError(Day& run, const std::string& name) {
  message::cannotRead(run.console, name);
  return false;
}

void printSkipped(Day& run, const std::vector<std::size_t>& skipped) {
  for (std::size_t i : skipped) {
    run.console.print("*** Skipped: %s\n", run.table.stocks[i].name.c_str());
  }
}

// Without an argument the target date is the last trading day of the clock year's quote file.
bool findTargetDate(Day& run, unsigned clockYear) {
  if (run.arguments.date != nullptr) {
    run.targetDate = targetDateOfArgument(run.arguments.date);
    return true;
  }
  std::string name = lastTradingDayFile(clockYear);
  if (!platform::entryExists(name.c_str())) {
    message::fileMissing(run.console, name);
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

bool checkInputsExist(Day& run) {
  for (const std::string* name :
       {&run.names.previousQuoteFile, &run.names.currentQuoteFile, &run.names.stockList}) {
    if (!platform::entryExists(name->c_str())) {
      message::fileMissing(run.console, *name);
      return false;
    }
  }
  return true;
}

bool findReferenceTradingDay(Day& run) {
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

bool loadStocks(Day& run) {
  const std::string& name = run.names.stockList;
  StockListFile<StockRows> file(run.stockListReadings);
  if (!startReading(run, file, name, "Loading stock data from %s\n")) return false;
  const KeptStockList* kept = run.keptStocks;
  if (kept != nullptr && file.isVersion(kept->version)) {
    run.table.stocks = kept->stocks.rows;
    run.codeIndex = &kept->stocks.codes;
    return true;
  }
  StockRows stocks;
  if (file.load(stocks) != ReadResult::read) return reportReadError(run, name);
  // Moving the rows keeps them where the index found them.
  run.table.stocks = std::move(stocks.rows);
  run.codes = std::move(stocks.codes);
  return true;
}

// Loads the quotes of a trading day, taken from what was read ahead of the same file, or read
// on from where the search for the day found its first line, or from the start.
bool loadQuotes(Day& run, const std::string& name, const TradingDay& day,
                std::vector<QuoteRow>& quotes) {
  QuoteFile file(run.quoteReadings);
  if (!startReading(run, file, name, "Loading quotes from %s\n")) return false;
  return file.readQuotesOf(day, quotes) == ReadResult::read || reportReadError(run, name);
}

bool loadTargetQuotes(Day& run) {
  TradingDay day;
  day.date = run.targetDate;
  // The last trading day of the clock year's file: that file names the target year again,
  // unless its index lines are dated in another year.
  if (run.lastDayFile == run.names.currentQuoteFile) day = run.lastTradingDay;
  return loadQuotes(run, run.names.currentQuoteFile, day, run.table.targetQuotes);
}

bool loadReferenceQuotes(Day& run) {
  return loadQuotes(run, run.names.previousQuoteFile, run.referenceTradingDay,
                    run.table.referenceQuotes);
}

bool checkForNewStocks(Day& run) {
  std::optional<std::size_t> newStock =
      findNewStock(run.table, *run.codeIndex, run.lastTargetQuotes);
  if (!newStock) return true;
  run.console.print("*** New: %s\n", run.table.targetQuotes[*newStock].code.c_str());
  run.console.print("*** Add to %s!\n", run.names.stockList.c_str());
  return false;
}

void matchAndCompute(Day& run) {
  const CodeIndex& codes = *run.codeIndex;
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

// Writes the report's lines, those a day computed ahead made or else the ranked rows', and names
// the file; false when the writing or the naming failed.
bool writeAndNameReport(Day& run, platform::NewFile& file, const char* name) {
  if (!run.ahead) {
    return writeReportLines(file, run.table, run.ranked) && platform::publishNewFile(file, name);
  }
  if (!platform::writeAll(file.handle, run.reportText.data(), run.reportText.size())) {
    platform::discardNewFile(file);
    return false;
  }
  return platform::publishNewFile(file, name);
}

bool writeReport(Day& run) {
  const char* name = run.names.reportFile.c_str();
  // The older CSV file and chart go first: no instant leaves them without their report.
  removeOlderFiles(*run.files);
  if (platform::entryExists(name)) {
    run.console.print("Already existing file %s will be deleted.\n", name);
    if (unsigned error = platform::deleteFile(name)) {
      run.console.print("Error (SYS%04u): cannot delete file %s\n", error, name);
      return false;
    }
  }
  platform::NewFile file;
  if (!platform::createNewFile(name, file)) return reportOpenError(run, run.names.reportFile);
  run.console.print("\nFile %s is being created\n", name);
  run.console.flush();
  if (!writeAndNameReport(run, file, name)) {
    message::cannotWrite(run.console, run.names.reportFile);
    return false;
  }
  return true;
}

// Announces one of the files beside the report and waits for its naming. The report is there:
// any failure of the file, memory included, is that file's, and the run goes on.
void finishExtraFile(DayConsole& console, FileAhead& file) {
  message::beingCreated(console, file.path());
  console.flush();
  bool named = false;
  try {
    named = file.result();
  } catch (const std::bad_alloc&) {
  }
  if (!named) message::cannotWrite(console, file.path());
}

// The CSV file and the chart, named after the report, each whether or not the other could be.
// Both threads end before either file is made on the run's own thread, which then has the
// memory that the one-thread run has.
void finishExtraFiles(Day& run) {
  ExtraFiles& files = *run.files;
  if (run.arguments.csv) files.csv.release();
  if (run.arguments.chart) files.chart.release();
  files.csv.wait();
  files.chart.wait();
  if (run.arguments.csv) finishExtraFile(run.console, files.csv);
  if (run.arguments.chart) finishExtraFile(run.console, files.chart);
}

// Phases 1 to 6: the argument, the dates and the file names, up to the reference trading day.
bool runDatePhases(Day& run) {
  unsigned clockYear = platform::localYear();
  if (!findTargetDate(run, clockYear)) return false;
  run.names = fileNamesFor(run.targetDate);
  if (!checkInputsExist(run)) return false;
  // The readings of the phases to come may start ahead.
  run.quoteReadings.willSearch(run.names.previousQuoteFile);
  if (run.keptStocks == nullptr) run.stockListReadings.willLoad(run.names.stockList);
  run.quoteReadings.willReadQuotes(run.names.currentQuoteFile, run.targetDate);
  run.referenceDate = referenceDateOf(run.targetDate);
  return findReferenceTradingDay(run);
}

// A day of a range that wrote its report: what the follow-up file takes of it. The day is done:
// memory that runs out now is the follow-up file's, which gives up.
void keepDayForFollowup(Day& run) {
  try {
    run.followup->keep(run.followupDay
                           ? std::move(*run.followupDay)
                           : run.followup->take(run.table, run.groups, run.ranked, run.targetDate,
                                                run.referenceTradingDay.date));
  } catch (const std::bad_alloc&) {
    run.followup->giveUp(run.targetDate);
  }
  run.followupDay.reset();
}

// The report and the files beside it, and the day's part of the follow-up.
void commit(Day& run) {
  if (!writeReport(run)) return;
  finishExtraFiles(run);
  if (run.followup != nullptr) keepDayForFollowup(run);
}

// A day computed ahead, once its rows are ranked and sorted: the texts of its report and of the
// files beside it, and its part of the follow-up, made here; the table is let go.
void makeAheadOfTurn(Day& run) {
  run.files->chart.makeNow();
  run.files->csv.makeNow();
  releaseRows(*run.files);
  run.reportText = reportText(run.table, run.ranked);
  if (run.followup != nullptr) {
    run.followupDay = run.followup->take(run.table, run.groups, run.ranked, run.targetDate,
                                         run.referenceTradingDay.date);
  }
  std::vector<StockRow>().swap(run.table.stocks);
  run.codes = CodeIndex();
  run.codeIndex = &run.codes;
}

// The phases from the stock list to the sorted ranking, the files beside the report prepared;
// false when the day stopped.
bool runStockPhases(Day& run) {
  if (!loadStocks(run)) return false;
  if (!loadTargetQuotes(run) || !checkForNewStocks(run) || !loadReferenceQuotes(run)) {
    return false;
  }
  matchAndCompute(run);

  run.ranked = keepRankedRows(run.table);
  run.files.emplace(run.pool);
  ExtraFiles& files = *run.files;
  if (run.arguments.csv || run.arguments.chart) copyRows(files, run.table);
  if (run.arguments.chart) {
    prepareChart(files, run.names.chartFile, run.ranked, run.groups, run.targetDate,
                 run.referenceTradingDay.date);
  }
  run.console.print("Sorting\n");
  run.console.flush();
  sortRankedRows(run.table, run.ranked);
  if (run.arguments.csv) {
    prepareCsv(files, run.names.csvFile, run.ranked, run.groups, run.targetDate,
               run.referenceTradingDay.date);
  }
  if (run.ahead) {
    makeAheadOfTurn(run);
  } else {
    launchExtraFiles(files);
  }
  return true;
}

// The phases of a day, each stop printed; true when the day is ready for its commit. A day
// whose console is kept lets running out of memory through, to be computed again.
bool compute(Day& run) {
  try {
    if (!runDatePhases(run)) return false;
  } catch (const std::bad_alloc&) {
    if (run.console.kept()) throw;
    message::cannotAllocate(run.console);
    return false;
  }
  try {
    return runStockPhases(run);
  } catch (const std::bad_alloc&) {
    if (run.console.kept()) throw;
    message::cannotAlocate(run.console);
    return false;
  }
}

}  // namespace

void makeRangeDay(Day& day, const Arguments& arguments, std::uint32_t date,
                  const QuoteFileIndexes& indexes, const KeptStockList* keptStocks,
                  Followup& followup) {
  day.keptStocks = keptStocks;
  std::to_chars(day.dayText, day.dayText + sizeof day.dayText - 1, date);
  day.arguments.csv = arguments.csv;
  day.arguments.chart = arguments.chart;
  day.arguments.date = day.dayText;
  day.followup = &followup;
  day.quoteReadings.useIndexes(indexes);
}

void screenDay(Day& day) {
  if (!compute(day)) return;
  try {
    commit(day);
  } catch (const std::bad_alloc&) {
    message::cannotAlocate(day.console);
  }
}

DayAhead computeDayAhead(Day& day) noexcept {
  try {
    return compute(day) ? DayAhead::ready : DayAhead::stopped;
  } catch (...) {
    return DayAhead::again;
  }
}

void commitDayAhead(Day& day, DayAhead result, CrLfWriter& out) {
  day.console.release(out);
  if (result != DayAhead::ready) return;
  try {
    commit(day);
  } catch (const std::bad_alloc&) {
    message::cannotAlocate(day.console);
  }
}

}  // namespace stockscreen
