// A range of days (--from): its days found, then screened in their order, each as a run of that
// date alone would, then the follow-up file. While the run's thread commits a day, the days
// after it are computed ahead on the range's pool, as many as its threads and its memory budget
// allow; each is committed in its turn, and one whose computing met what its turn might not is
// computed again then, in its turn, as a day alone.
#include "run/range.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "eval/followup.h"
#include "input/quote_file.h"
#include "input/quote_file_indexes.h"
#include "input/stock_list.h"
#include "platform/platform.h"
#include "report/file_ahead.h"
#include "report/followup_file.h"
#include "report/picks_file.h"
#include "report/range_chart.h"
#include "run/day.h"
#include "run/horizon_days.h"
#include "run/messages.h"
#include "run/range_summary.h"
#include "run/trading_dates.h"
#include "text/line_reader.h"
#include "threads/pool.h"
#include "threads/task.h"
#include "threads/turn_gate.h"

namespace stockscreen {

namespace {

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

bool reportRangeReadError(RangeDays& range, const std::string& name) {
  message::cannotRead(range.console, name);
  return false;
}

// Opens a quote file that the range needs, with today's messages for a missing one and for
// one that cannot be opened, and reads the index of its trading days unless it has one.
bool openRangeFile(RangeDays& range, QuoteFile& file, const std::string& name) {
  if (!platform::entryExists(name.c_str())) {
    message::fileMissing(range.console, name);
    return false;
  }
  if (!checkReadableAgain(range.console, name)) return false;
  if (file.open(name) != ReadResult::done) {
    message::cannotOpen(range.console, name);
    return false;
  }
  return range.indexes.has(name) || file.indexTradingDays(range.indexes) == ReadResult::done ||
         reportRangeReadError(range, name);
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
    if (file.open(name) == ReadResult::done) (void)file.indexTradingDays(range.indexes);
  } catch (const std::bad_alloc&) {
  }
  return true;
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
  std::string name = quoteFileWithoutArgument(platform::localYear());
  QuoteFile file(range.quoteReadings);
  if (!openRangeFile(range, file, name)) return false;
  TradingDay last;
  if (file.findLastTradingDay(last) != ReadResult::done) return reportRangeReadError(range, name);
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
    if (file.readIndexDatesBetween(range.from, range.to, indexDates) != ReadResult::done) {
      return reportRangeReadError(range, name);
    }
    addRangeDays(year, indexDates, range.days);
  }
  orderRangeDays(range.days);
  if (!range.days.empty()) return indexFileBeforeRange(range);
  range.console.print("Error: no trading day from %08u to %08u\n", range.from, range.to);
  return false;
}

// The days of the range given by `arguments`, its last date, and the indexes of its quote files;
// false when the run stopped before any of them.
bool rangeDaysOf(CrLfWriter& console, ReadingPool& pool, const Arguments& arguments,
                 std::vector<std::uint32_t>& days, std::uint32_t& to, QuoteFileIndexes& indexes) {
  try {
    RangeDays range(console, pool, indexes);
    if (!findRangeEnd(range, arguments) || !findRangeDays(range)) return false;
    days = std::move(range.days);
    to = range.to;
    return true;
  } catch (const std::bad_alloc&) {
    message::cannotAllocate(console);
    return false;
  }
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

// Makes, writes and names the follow-up file `name` here, its lines made on the range's
// threads; false when any of it failed, memory included, and then nothing of the new file is
// left.
bool makeFollowupFile(ReadingPool& pool, Followup& followup, const std::string& name,
                      std::vector<FollowupLine>& lines) {
  try {
    FileAhead file(pool);
    file.prepare(name, [&pool, &followup, &lines] {
      followup.pairWithLastDay();
      lines = followupLines(pool, followup);
      return followupText(followup.horizons(), lines);
    });
    return file.result();
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The follow-up file of the days that wrote their reports, announced first, then written whole
// or not at all, an older one replaced; one that cannot be made, for whatever reason, deletes
// the older one, which would not agree with the reports. The lines of a file written go to
// `lines`, for the range's chart.
void writeFollowupFile(CrLfWriter& console, ReadingPool& pool, Followup& followup,
                       const std::string& name, std::vector<FollowupLine>& lines) {
  message::beingCreated(console, name);
  console.flush();
  if (followup.complete() && makeFollowupFile(pool, followup, name, lines)) return;
  lines.clear();
  if (platform::entryExists(name.c_str())) (void)platform::deleteFile(name.c_str());
  message::cannotWrite(console, name);
}

// With --chart, the chart of the follow-up file's lines beside it, announced and written as the
// follow-up file is; without them (the follow-up file failed) it fails too.
void writeRangeChart(CrLfWriter& console, ReadingPool& pool, const Horizons& horizons,
                     const std::vector<FollowupLine>& lines, const std::string& followupName) {
  std::string name;
  try {
    name = rangeChartName(followupName);
  } catch (const std::bad_alloc&) {
    message::cannotAllocate(console);
    return;
  }
  message::beingCreated(console, name);
  console.flush();
  try {
    FileAhead file(pool);
    file.prepare(name,
                 [&horizons, &lines] { return rangeChartSvg(rangeChartOf(horizons, lines)); });
    if (!lines.empty() && file.result()) return;
  } catch (const std::bad_alloc&) {
  }
  if (platform::entryExists(name.c_str())) (void)platform::deleteFile(name.c_str());
  message::cannotWrite(console, name);
}

// The follow-up of the range's days to their horizons, and their picks file started when it is
// asked for; memory that runs out gives the follow-up up, and its files fail at the end.
void startFollowup(const Arguments& arguments, const std::vector<std::uint32_t>& days,
                   ReadingPool& pool, Followup& followup, std::optional<PicksFile>& picks) {
  try {
    if (arguments.picks) {
      std::string followupName, picksName;
      followupFileName(days.front(), days.back(), followupName);
      picksFileName(followupName, picksName);
      picks.emplace(pool).start(picksName, arguments.horizons);
    }
    followup.followTo(days, arguments.horizons, picks ? &*picks : nullptr);
  } catch (const std::bad_alloc&) {
    followup.letGo();
  }
}

// The picks file, after the follow-up file's lines and like it: announced, then named whole
// or not at all, an older one deleted first in any case.
void writePicksFile(CrLfWriter& console, PicksFile& picks, const Followup& followup,
                    const std::string& name) {
  message::beingCreated(console, name);
  console.flush();
  if (followup.complete() && picks.finish(name)) return;
  picks.discard();
  if (platform::entryExists(name.c_str())) (void)platform::deleteFile(name.c_str());
  message::cannotWrite(console, name);
}

// The versions of the files a day reads: its two quote files and the stock list.
using DayFiles = std::array<platform::FileVersion, 3>;

DayFiles versionsOfFilesOf(std::uint32_t date) {
  FileNames names = fileNamesFor(date);
  return {platform::versionAt(names.previousQuoteFile.c_str()),
          platform::versionAt(names.currentQuoteFile.c_str()),
          platform::versionAt(names.stockList.c_str())};
}

// True when each file is the same version in both, or missing in both.
bool sameVersions(const DayFiles& a, const DayFiles& b) {
  for (std::size_t k = 0; k < a.size(); ++k) {
    bool missing = !a[k].identity.known && !b[k].identity.known;
    if (!missing && !platform::sameVersion(a[k], b[k])) return false;
  }
  return true;
}

// A day of the range computed ahead on a thread of the range's pool, with a pool of its own that
// starts no thread: the days themselves stand side by side.
struct DayInFlight {
  DayInFlight(ReadingPool& range, std::size_t k, std::uint32_t dayDate)
      : index(k), date(dayDate), task(range) {}

  const std::size_t index;  // of the range's days
  const std::uint32_t date;
  ReadingPool own{ReadingPool::Budget{1, 0}};
  Day day{own, true};
  // The reports of the days in flight are written ahead in day order: each day waits for the
  // gate of the day before it, if that is in flight, and opens its own once its report is
  // written, with whether every day up to it wrote its report ahead or writes none.
  std::shared_ptr<TurnGate> before;
  std::shared_ptr<TurnGate> written = std::make_shared<TurnGate>();
  PoolTask task;  // joined before the day goes
  bool started = false;
  DayAhead result = DayAhead::again;
  // The versions of its files as it started and as it ended: a day that read a file that
  // changed meanwhile is computed again in its turn.
  DayFiles atStart;
  DayFiles atEnd;
};

// On the thread: the day computed, then the versions of its files looked up again.
void computeInFlight(DayInFlight& flying) noexcept {
  flying.result = computeDayAhead(flying.day);
  const bool inOrder = flying.before == nullptr || flying.before->wait();
  bool wroteAhead = false;
  if (flying.result == DayAhead::ready) {
    wroteAhead = inOrder && writeReportAhead(flying.day);
  } else if (flying.result == DayAhead::stopped) {
    wroteAhead = inOrder;
  }
  flying.written->open(wroteAhead);
  try {
    flying.atEnd = versionsOfFilesOf(flying.date);
  } catch (const std::bad_alloc&) {
    flying.result = DayAhead::again;
  }
}

// A day computed ahead is committed in its turn when it read one version of each of its files,
// the one its files are still of: no day then reads an older version than the days before it.
bool canCommit(const DayInFlight& flying) {
  if (!flying.started || flying.result == DayAhead::again ||
      !sameVersions(flying.atStart, flying.atEnd)) {
    return false;
  }
  try {
    return sameVersions(versionsOfFilesOf(flying.date), flying.atEnd);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// What a range may hold at once of its days computed ahead and of its follow-up, and what each
// of them holds, for each byte of the stock list. A day computed ahead holds, while it computes,
// its copy of the stock table's rows, then its target quotes (its reference quotes are mostly
// those a day before it matched), then its report's text and its part of the follow-up beside
// the rows; with the options also a second copy of the rows and the texts of the CSV file and the
// chart. A day's report, once written ahead of its turn, holds no memory. The follow-up keeps of
// each day about a twelfth of a byte (its ranked stocks' prices in 32 bits): a short range leaves
// more room to its days in flight than a year, and a long one never less than kLeastDaysBytes.
constexpr std::uint64_t kRangeBytes = 42u << 20;
constexpr std::uint64_t kLeastDaysBytes = 20u << 20;
constexpr std::uint64_t kDayBytesPerListByte = 6;
constexpr std::uint64_t kDayBytesPerListByteWithFiles = 12;
constexpr std::uint64_t kListBytesPerFollowupByte = 12;

// How many days a range of `dayCount` days computes ahead while its thread commits one: one per
// thread of the pool but the run's own, as many as the range's memory holds beside what its
// follow-up will keep; none where memory is limited, so that each day is screened in its turn
// with the memory a day alone has.
std::size_t daysAheadOf(const Arguments& arguments, std::size_t dayCount) {
  if (platform::memoryIsLimited()) return 0;
  const unsigned threads = ReadingPool::ofMachine().threads;
  std::uint64_t listBytes =
      platform::regularFileSize(fileNamesFor(0).stockList.c_str()).value_or(0);
  std::uint64_t perListByte =
      arguments.csv || arguments.chart ? kDayBytesPerListByteWithFiles : kDayBytesPerListByte;
  std::uint64_t followupBytes =
      std::min(listBytes / kListBytesPerFollowupByte * dayCount, kRangeBytes);
  std::uint64_t forDays = std::max(kRangeBytes - followupBytes, kLeastDaysBytes);
  std::uint64_t byMemory = forDays / std::max<std::uint64_t>(listBytes * perListByte, 1);
  return static_cast<std::size_t>(std::min<std::uint64_t>(threads - 1, byMemory));
}

// The stock list read once for the days of the range, which take its rows while they open that
// very version of it; none when it cannot be read whole here as one version, and each day then
// reads it itself.
std::unique_ptr<KeptStockList> keepStockList() noexcept {
  try {
    const std::string name = fileNamesFor(0).stockList;
    LineReader reader;
    if (!reader.open(name.c_str())) return nullptr;
    const platform::FileVersion version = platform::versionOf(reader.handle());
    std::vector<ListedStock> listed;
    if (!version.regular || loadStockList(reader, listed) != ReadResult::done ||
        !platform::sameVersion(platform::versionOf(reader.handle()), version)) {
      return nullptr;
    }
    auto kept = std::make_unique<KeptStockList>();
    kept->version = version;
    Day::makeStockRows(std::move(listed), kept->stocks);
    return kept;
  } catch (...) {
    return nullptr;
  }
}

// What the days of a range share while they are screened: its options and days, the indexes of
// its quote files, the stock list it read once, the follow-up, the pool, and the latest
// reference match that a day made.
struct RangeShared {
  const Arguments& arguments;
  const std::vector<std::uint32_t>& days;
  const QuoteFileIndexes& indexes;
  const KeptStockList* keptStocks;
  Followup& followup;
  ReadingPool& pool;
  RangeSummary& summary;
  Latest<ReferenceMatch> references;
};

// The range's pool: the machine's, but where memory is limited the run's thread alone. Which
// allocation fails under a limit then never depends on what other threads hold at that moment,
// and a range ends the same way on every try.
ReadingPool::Budget rangePoolBudget() {
  ReadingPool::Budget budget = ReadingPool::ofMachine();
  if (platform::memoryIsLimited()) budget.threads = 1;
  return budget;
}

// Makes `day` the day `k` of the range, which may take the range's latest reference match.
void makeDayOfRange(Day& day, RangeShared& range, std::size_t k) {
  makeRangeDay(day, range.arguments, range.days[k], range.indexes, range.keptStocks,
               range.followup);
  day.references = &range.references;
}

// A day screened in its turn, as a day alone. While the follow-up holds what it kept of the days
// before, the day is first computed with its console kept: where memory runs out, the follow-up,
// which only the range holds, gives up first (its file then fails with its message) and the day
// is screened again, as a day alone.
void screenInTurn(CrLfWriter& console, RangeShared& range, std::size_t k) {
  if (range.followup.holdsDays()) {
    {
      Day day(range.pool, false);
      makeDayOfRange(day, range, k);
      DayAhead result = computeDayAhead(day);
      if (result != DayAhead::again) {
        commitDayAhead(day, result, console);
        range.summary.add(range.days[k], day.console);
        return;
      }
    }
    range.followup.letGo();
  }
  Day day(console, range.pool);
  makeDayOfRange(day, range, k);
  screenDayAlone(day);
  range.summary.add(range.days[k], day.console);
}

// Starts computing the day `k` of the range ahead, after the days in flight; false when memory
// is lacking, and the day is then screened in its turn. Where a thread is lacking, it is
// screened in its turn too.
bool startAhead(std::vector<std::unique_ptr<DayInFlight>>& flight, RangeShared& range,
                std::size_t k) {
  try {
    auto next = std::make_unique<DayInFlight>(range.pool, k, range.days[k]);
    makeDayOfRange(next->day, range, k);
    next->atStart = versionsOfFilesOf(range.days[k]);
    if (!flight.empty()) next->before = flight.back()->written;
    flight.push_back(std::move(next));
  } catch (const std::bad_alloc&) {
    return false;
  }
  DayInFlight* started = flight.back().get();
  started->started = started->task.start([started]() noexcept { computeInFlight(*started); }, true);
  if (!started->started) started->written->open(false);
  return true;
}

// The days of the range in turn: each committed on the run's thread in day order, the next ones
// computed ahead meanwhile; a day not computed ahead, or whose computing ahead must be done
// again, is screened in its turn as a day alone.
void commitDaysInOrder(CrLfWriter& console, const Arguments& arguments,
                       const std::vector<std::uint32_t>& days, const QuoteFileIndexes& indexes,
                       Followup& followup, ReadingPool& pool, RangeSummary& summary) {
  std::size_t ahead = daysAheadOf(arguments, days.size());
  // Days side by side read the stock list once; a day in its turn alone reads it itself, as a
  // day alone, where memory is limited.
  std::unique_ptr<KeptStockList> keptStocks = ahead > 0 ? keepStockList() : nullptr;
  RangeShared range{arguments, days, indexes, keptStocks.get(), followup, pool, summary, {}};
  std::vector<std::unique_ptr<DayInFlight>> flight;  // days after the one in turn, in order
  try {
    flight.reserve(ahead);
  } catch (const std::bad_alloc&) {
    ahead = 0;
  }
  // The first day too is computed ahead: the days after it are then planned behind it.
  for (std::size_t i = 0, planned = 0; i < days.size(); ++i) {
    for (; ahead > 0 && planned < days.size() && planned <= i + ahead; ++planned) {
      if (!startAhead(flight, range, planned)) break;
    }
    std::unique_ptr<DayInFlight> current;
    if (!flight.empty() && flight.front()->index == i) {
      current = std::move(flight.front());
      flight.erase(flight.begin());
      current->task.take();
    }
    if (current && canCommit(*current)) {
      commitDayAhead(current->day, current->result, console);
      summary.add(current->date, current->day.console);
      continue;
    }
    // The days computed ahead after one screened in its turn are let go and computed again
    // after it: none of them then read an older version of a file than it, or took the disk's
    // space before it.
    current.reset();
    flight.clear();
    planned = i + 1;
    screenInTurn(console, range, i);
  }
}

}  // namespace

void screenRange(CrLfWriter& console, const Arguments& arguments) {
  if (!checkReadableAgain(console, fileNamesFor(0).stockList)) return;
  platform::reuseFreedMemory();
  ReadingPool pool(rangePoolBudget());
  std::vector<std::uint32_t> days;
  std::uint32_t to = 0;
  QuoteFileIndexes indexes;
  if (!rangeDaysOf(console, pool, arguments, days, to, indexes)) return;
  // The names of the follow-up file and of the picks file, named after the days, and the summary
  // need no memory once the days are screened.
  std::string followupName, picksName;
  std::optional<RangeSummary> summary;
  try {
    followupName.reserve(kFollowupNameBytes);
    picksName.reserve(kPicksNameBytes);
    summary.emplace(targetDateOfArgument(arguments.from), to, days.size());
  } catch (const std::bad_alloc&) {
    message::cannotAllocate(console);
    return;
  }
  Followup followup;
  std::optional<PicksFile> picks;
  startFollowup(arguments, days, pool, followup, picks);
  commitDaysInOrder(console, arguments, days, indexes, followup, pool, *summary);
  if (!followup.empty()) {
    if (picks) picks->rangeDone();
    followHorizonsPastTheDays(followup, indexes, pool);
    followupFileName(followup.firstDate(), followup.lastDate(), followupName);
    std::vector<FollowupLine> lines;
    writeFollowupFile(console, pool, followup, followupName, lines);
    if (arguments.chart) writeRangeChart(console, pool, followup.horizons(), lines, followupName);
    reportOlderFollowupFiles(console, days, followupName);
    if (picks) {
      picksFileName(followupName, picksName);
      writePicksFile(console, *picks, followup, picksName);
    }
  }
  summary->print(console);
}

}  // namespace stockscreen
