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

// Each phase returns false when it stopped the day, after printing its message; memory that runs
// out in it is the result of its group of phases (runPhases).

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
  run.console.progress(message, name.c_str());
  run.console.flush();
  return true;
}

bool reportReadError(Day& run, const std::string& name) {
  message::cannotRead(run.console, name);
  return false;
}

void printSkipped(Day& run, const std::vector<std::size_t>& skipped) {
  for (std::size_t i : skipped) {
    run.console.progress("*** Skipped: %s\n", run.table.stocks[i].name.c_str());
  }
}

// Without an argument the target date is the last trading day of the clock year's quote file.
bool findTargetDate(Day& run, unsigned clockYear) {
  if (run.arguments.date != nullptr) {
    run.targetDate = targetDateOfArgument(run.arguments.date);
    return true;
  }
  std::string name = quoteFileWithoutArgument(clockYear);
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
  if (file.findLastTradingDay(run.lastTradingDay) != ReadResult::done) {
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
  run.console.progress("Searching %8u in %s\n", run.referenceDate, name.c_str());
  run.console.flush();
  std::optional<TradingDay> found;
  if (file.findTradingDayFrom(run.referenceDate, found) != ReadResult::done) {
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
  if (file.load(stocks) != ReadResult::done) return reportReadError(run, name);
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
  return file.readQuotesOf(day, quotes) == ReadResult::done || reportReadError(run, name);
}

// A day computed ahead, whose quote rows are many beside those of the other days in flight:
// room for about as many as it has stocks, as a day quotes about each of them once, instead of
// what its lines might fill.
void reserveQuoteRows(const Day& run, std::vector<QuoteRow>& quotes) {
  if (run.ahead) quotes.reserve(run.table.stocks.size() + run.table.stocks.size() / 64 + 16);
}

bool loadTargetQuotes(Day& run) {
  TradingDay day;
  day.date = run.targetDate;
  // The last trading day of the clock year's file: that file names the target year again,
  // unless its index lines are dated in another year.
  if (run.lastDayFile == run.names.currentQuoteFile) day = run.lastTradingDay;
  reserveQuoteRows(run, run.table.targetQuotes);
  return loadQuotes(run, run.names.currentQuoteFile, day, run.table.targetQuotes);
}

// The stock list of a day that shares it with the other days of its range, or none.
const void* sharedStockList(const Day& run) {
  const KeptStockList* kept = run.keptStocks;
  return kept != nullptr && run.references != nullptr && run.codeIndex == &kept->stocks.codes
             ? kept
             : nullptr;
}

// The reference quotes, unless a day before this one matched this very day of this very
// version of the file over the same stock list: its match is taken then.
bool loadReferenceQuotes(Day& run) {
  const std::string& name = run.names.previousQuoteFile;
  QuoteFile file(run.quoteReadings);
  if (!startReading(run, file, name, "Loading quotes from %s\n")) return false;
  const void* list = sharedStockList(run);
  if (list == nullptr) {
    return file.readQuotesOf(run.referenceTradingDay, run.table.referenceQuotes) ==
               ReadResult::done ||
           reportReadError(run, name);
  }
  const platform::FileVersion opened = file.version();
  const std::uint32_t date = run.referenceTradingDay.date;
  std::shared_ptr<const ReferenceMatch> latest = run.references->get();
  if (latest && latest->isOf(date, opened, list)) {
    run.takenReference = std::move(latest);
    return true;
  }
  reserveQuoteRows(run, run.table.referenceQuotes);
  if (file.readQuotesOf(run.referenceTradingDay, run.table.referenceQuotes) != ReadResult::done) {
    return reportReadError(run, name);
  }
  if (platform::sameVersion(opened, file.version())) run.referenceRead = opened;
  return true;
}

// Keeps the reference match of a day that read its reference quotes of one version, for the
// days after it; memory that runs out keeps none.
void keepReferenceFor(Day& run, const std::vector<std::size_t>& skipped) noexcept {
  if (!run.referenceRead) return;
  try {
    auto match = std::make_shared<ReferenceMatch>();
    match->date = run.referenceTradingDay.date;
    match->quoteFile = *run.referenceRead;
    match->stockList = sharedStockList(run);
    keepReferenceMatch(run.table, skipped, *match);
    run.references->keep(std::move(match),
                         [](const ReferenceMatch& made, const ReferenceMatch& kept) {
                           return made.date < kept.date;
                         });
  } catch (const std::bad_alloc&) {
  }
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
  if (run.takenReference) {
    takeReferenceMatch(*run.takenReference, run.table, skipped);
  } else {
    matchReferencePrices(run.table, codes, skipped);
    keepReferenceFor(run, skipped);
  }
  run.takenReference.reset();
  printSkipped(run, skipped);

  run.console.progress("Performing data checks and calculations\n");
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
  if (run.reportAhead.written()) {
    return !run.reportAhead.failed && platform::nameFlushedFile(run.reportAhead.file, name);
  }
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
  if (!run.reportAhead.written() && !platform::createNewFile(name, file)) {
    return reportOpenError(run, run.names.reportFile);
  }
  run.console.progress("\n");
  run.console.print("File %s is being created\n", name);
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
    if (run.followupDay) {
      // Made on the thread of a day computed ahead, it is copied on the run's thread: what the
      // follow-up keeps for the whole range then leaves the memory of the days in flight free
      // to be given back between them.
      FollowupDay kept = *run.followupDay;
      run.followupDay.reset();
      run.followup->keep(std::move(kept));
    } else {
      run.followup->keep(run.followup->take(run.table, run.groups, run.ranked, run.targetDate,
                                            run.referenceTradingDay.date));
    }
  } catch (const std::bad_alloc&) {
    run.followup->giveUp(run.targetDate);
  }
  run.followupDay.reset();
}

// The report and the files beside it, and the day's part of the follow-up; false when the
// report could not be written, its message printed.
bool commit(Day& run) {
  if (!writeReport(run)) return false;
  run.console.noteReportWritten();
  finishExtraFiles(run);
  if (run.followup != nullptr) keepDayForFollowup(run);
  return true;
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
  run.console.progress("Sorting\n");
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

// What became of a group of a day's phases: the day goes on to what follows, or it stopped,
// its message printed (or kept for its turn), or memory ran out in them, its message not yet
// printed.
enum class PhaseResult { goOn, stopped, outOfMemory };

// Runs the phases `phases`, each of which prints its stop and returns false for it; memory that
// runs out in them is their result too.
PhaseResult runPhases(Day& run, bool (*phases)(Day&)) {
  try {
    return phases(run) ? PhaseResult::goOn : PhaseResult::stopped;
  } catch (const std::bad_alloc&) {
    return PhaseResult::outOfMemory;
  }
}

// Memory that ran out in phases whose message is `message`: printed, and the day stopped; a day
// whose console is kept is computed again instead, with the memory of a day in its turn.
PhaseResult printOutOfMemory(Day& run, PhaseResult result, void (*message)(DayConsole&)) {
  if (result != PhaseResult::outOfMemory || run.console.kept()) return result;
  message(run.console);
  return PhaseResult::stopped;
}

// The phases of a day, each stop printed: goOn when the day is ready for its commit.
PhaseResult compute(Day& run) {
  run.console.setQuiet(run.arguments.quiet);
  PhaseResult dates =
      printOutOfMemory(run, runPhases(run, runDatePhases), message::cannotAllocate<DayConsole>);
  if (dates != PhaseResult::goOn) return dates;
  return printOutOfMemory(run, runPhases(run, runStockPhases), message::cannotAlocate<DayConsole>);
}

// The commit of a day ready for it, in its turn; memory that runs out in it stops the day with
// its message, after what the day printed so far.
void commitInTurn(Day& run) {
  if (runPhases(run, commit) == PhaseResult::outOfMemory) message::cannotAlocate(run.console);
}

}  // namespace

void makeRangeDay(Day& day, const Arguments& arguments, std::uint32_t date,
                  const QuoteFileIndexes& indexes, const KeptStockList* keptStocks,
                  Followup& followup) {
  day.keptStocks = keptStocks;
  std::to_chars(day.dayText, day.dayText + sizeof day.dayText - 1, date);
  day.arguments.csv = arguments.csv;
  day.arguments.chart = arguments.chart;
  day.arguments.quiet = arguments.quiet;
  day.arguments.date = day.dayText;
  day.followup = &followup;
  day.quoteReadings.useIndexes(indexes);
}

void screenDayAlone(Day& day) {
  if (compute(day) == PhaseResult::goOn) commitInTurn(day);
}

DayAhead computeDayAhead(Day& day) noexcept {
  try {
    switch (compute(day)) {
      case PhaseResult::goOn:
        return DayAhead::ready;
      case PhaseResult::stopped:
        return DayAhead::stopped;
      case PhaseResult::outOfMemory:
        break;
    }
  } catch (...) {
    // Whatever else went wrong on the day's thread is met again in its turn, as a day alone.
  }
  return DayAhead::again;
}

bool writeReportAhead(Day& day) noexcept {
  if (day.arguments.csv || day.arguments.chart) return false;
  ReportAhead& report = day.reportAhead;
  const char* name = day.names.reportFile.c_str();
  try {
    if (platform::entryExists(name) || !platform::createUnnamedFile(name, report.file)) {
      return false;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!platform::writeAll(report.file.handle, day.reportText.data(), day.reportText.size()) ||
      !platform::flushNewFile(report.file)) {
    platform::discardNewFile(report.file);
    report.failed = true;
  }
  std::string().swap(day.reportText);
  return true;
}

void commitDayAhead(Day& day, DayAhead result, CrLfWriter& out) {
  day.console.release(out);
  if (result == DayAhead::ready) commitInTurn(day);
}

}  // namespace stockscreen
