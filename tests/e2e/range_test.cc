// Runs of a range of days (--from FROM [TO]) against their oracle, the loop of the runs of each
// of its trading days alone in one folder: the same console bytes in turn and the same files,
// and beside them the follow-up file FIRST-LAST.csv; the range's own messages.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "console_messages.h"
#include "e2e/exchange.h"
#include "e2e/large_exchange.h"
#include "e2e/run_binary.h"

namespace stockscreen::testing {
namespace {

// True in a ThreadSanitizer build, whose runtime starts a run under a limit of the address space
// again without the limit.
#if defined(__SANITIZE_THREAD__)
constexpr bool kUnderThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kUnderThreadSanitizer = true;
#else
constexpr bool kUnderThreadSanitizer = false;
#endif
#else
constexpr bool kUnderThreadSanitizer = false;
#endif

// The range's chart beside the follow-up file: its days' name with ".svg".
std::string rangeChartName(const std::string& followup) {
  return followup.substr(0, followup.size() - 4) + ".svg";
}

// The range's chart is whole: one SVG document with a tooltip of the marked stocks' change on
// each day of the follow-up file `followup` (every day of a short range has its mark).
void expectWholeRangeChart(const std::string& svg, const std::string& followup) {
  EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
  ASSERT_GT(svg.size(), 7u);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
  for (std::size_t at = followup.find("\r\n"); at + 2 < followup.size();
       at = followup.find("\r\n", at + 2)) {
    std::string date = followup.substr(at + 2, 8);
    EXPECT_NE(svg.find("<title>" + date + " marked: "), std::string::npos) << date;
  }
}

class RangeTest : public RunTest {
 protected:
  // Writes the inputs to both folders: this test's, where the range runs, and the loop's.
  void writeInputs(const std::map<std::string, std::string>& inputs) {
    for (const auto& [name, bytes] : inputs) {
      write(name, bytes);
      writeFile(loopDir.file(name), bytes);
    }
  }

  void copyExamples() {
    std::map<std::string, std::string> inputs;
    for (const char* name : {"2025.PRN", "2026.PRN", "AANDELEN.LST"}) {
      inputs[name] = readFile(std::string(STOCKSCREEN_EXAMPLES) + "/" + name);
    }
    writeInputs(inputs);
  }

  // Runs the range `options` --from `range` here and each of `days` with `options` alone in the
  // loop's folder, and expects the same console and files, and the follow-up file `followup`
  // announced after the last day (none when empty), with --chart then the range's chart of the
  // same days, whole, then the range's summary. The range runs with `rangeRun`, the day k alone
  // with `dayRuns[k]` when there is one. Returns the range's follow-up file.
  std::string expectSameAsLoop(const std::vector<std::string>& options,
                               const std::vector<std::string>& range,
                               const std::vector<std::string>& days, const std::string& followup,
                               const RunOptions& rangeRun = {},
                               const std::vector<RunOptions>& dayRuns = {}) {
    std::string loopOut;
    std::vector<std::pair<std::string, std::string>> dayOuts;
    for (std::size_t k = 0; k < days.size(); ++k) {
      std::vector<std::string> args = options;
      args.push_back(days[k]);
      RunResult single =
          runStockscreen(loopDir.path(), args, k < dayRuns.size() ? dayRuns[k] : RunOptions());
      EXPECT_EQ(single.exitStatus, 0);
      loopOut += single.out;
      dayOuts.emplace_back(days[k], single.out);
    }
    std::vector<std::string> args = options;
    args.push_back("--from");
    args.insert(args.end(), range.begin(), range.end());
    std::string rangeOut = run(args, rangeRun).out;
    const bool chart = std::find(options.begin(), options.end(), "--chart") != options.end();
    const std::string chartName = followup.empty() ? "" : rangeChartName(followup);
    if (!followup.empty()) loopOut += console("File " + followup + " is being created\n");
    if (chart && !followup.empty()) loopOut += console("File " + chartName + " is being created\n");
    loopOut +=
        rangeSummaryOf(range.front(), range.size() > 1 ? range.back() : days.back(), dayOuts);
    EXPECT_EQ(rangeOut, loopOut);
    std::map<std::string, std::string> rangeFiles = files();
    std::string followupText;
    if (!followup.empty()) {
      EXPECT_EQ(rangeFiles.count(followup), 1u) << followup;
      followupText = rangeFiles[followup];
      rangeFiles.erase(followup);
    }
    if (chart && !followup.empty()) {
      EXPECT_EQ(rangeFiles.count(chartName), 1u) << chartName;
      expectWholeRangeChart(rangeFiles[chartName], followupText);
      rangeFiles.erase(chartName);
    }
    std::map<std::string, std::string> loopFiles;
    for (const auto& entry : std::filesystem::directory_iterator(loopDir.path())) {
      loopFiles[entry.path().filename().string()] = readFile(entry.path().string());
    }
    EXPECT_EQ(rangeFiles.size(), loopFiles.size());
    for (const auto& [name, bytes] : loopFiles) {
      EXPECT_TRUE(rangeFiles.count(name) == 1 && rangeFiles[name] == bytes) << name;
    }
    return followupText;
  }

  TempDir loopDir;
};

// The trading days of the example exchange from `from` to `to`, read from its index lines,
// which are in date order and each once.
std::vector<std::string> exampleDays(const std::string& from, const std::string& to) {
  std::vector<std::string> days;
  for (const char* name : {"2025.PRN", "2026.PRN"}) {
    std::string text = readFile(std::string(STOCKSCREEN_EXAMPLES) + "/" + name);
    for (std::size_t at = text.find("\nAEX,"); at != std::string::npos;
         at = text.find("\nAEX,", at + 1)) {
      std::size_t date = text.find(',', text.find(',', at + 1) + 1) + 1;
      std::string day = text.substr(date, 8);
      if (day >= from && day <= to) days.push_back(day);
    }
  }
  return days;
}

std::string followupName(const std::vector<std::string>& days) {
  return days.front() + "-" + days.back() + ".csv";
}

// The follow-up file's header with the default horizons, 5, 20 and 60 trading days.
const std::string kFollowupHeader =
    "target_date,reference_trading_day,ranked,marked,marked_change_percent,"
    "unmarked_change_percent,followup_date,marked_followed,marked_followup_percent,"
    "unmarked_followed,unmarked_followup_percent,followup_trading_days,index_followup_percent,"
    "d5_marked_followed,d5_marked_percent,d5_unmarked_followed,d5_unmarked_percent,"
    "d5_index_percent,d5_spread_percent,"
    "d20_marked_followed,d20_marked_percent,d20_unmarked_followed,d20_unmarked_percent,"
    "d20_index_percent,d20_spread_percent,"
    "d60_marked_followed,d60_marked_percent,d60_unmarked_followed,d60_unmarked_percent,"
    "d60_index_percent,d60_spread_percent\r\n";
// The columns of the default horizons of a row whose horizons all lie past the quote files.
const std::string kPastTheQuoteFiles(18, ',');

TEST_F(RangeTest, AMonthOfTheExampleIsTheLoopOfItsDays) {
  if (kOnWindows) GTEST_SKIP() << "the examples are copied by path; Windows compares them in CI";
  copyExamples();
  std::vector<std::string> days = exampleDays("20261101", "20261130");
  ASSERT_GE(days.size(), 19u);
  std::string followup = expectSameAsLoop({}, {"20261101", "20261130"}, days, followupName(days));
  EXPECT_EQ(followup.substr(0, kFollowupHeader.size()), kFollowupHeader);
  EXPECT_EQ(std::count(followup.begin(), followup.end(), '\n'), static_cast<long>(days.size() + 1));
}

TEST_F(RangeTest, ARangeAcrossNewYearReadsBothYearsFiles) {
  if (kOnWindows) GTEST_SKIP() << "the examples are copied by path; Windows compares them in CI";
  copyExamples();
  std::vector<std::string> days = exampleDays("20251222", "20260109");
  ASSERT_EQ(days.front().substr(0, 4), "2025");
  ASSERT_EQ(days.back().substr(0, 4), "2026");
  // The days of 2025 stop, since 2024.PRN is missing: the follow-up file starts in 2026.
  std::vector<std::string> reported = exampleDays("20260101", "20260109");
  expectSameAsLoop({}, {"20251222", "20260109"}, days, followupName(reported));
}

// A range of one day, its first date its last, is that day alone, followed to itself: every
// ranked stock followed, by a change of 0. Its first horizon lies past the range, on 20261228 of
// the quote file, where the index stands at 1043.72 against 1023.67: +1.958639 percent.
TEST_F(RangeTest, ARangeOfOneDayIsThatDayAlone) {
  if (kOnWindows) GTEST_SKIP() << "the examples are copied by path; Windows compares them in CI";
  copyExamples();
  std::string followup =
      expectSameAsLoop({}, {"20261218", "20261218"}, {"20261218"}, "20261218-20261218.csv");
  EXPECT_EQ(followup, kFollowupHeader +
                          "20261218,20251216,34,18,-15.434004,27.854443,20261218,18,0,16,0,0,,"
                          "18,0.85417247,16,0.953493,1.958639,-0.09932053" +
                          std::string(12, ',') + "\r\n");
}

TEST_F(RangeTest, CsvAndChartOfEveryDayAsAlone) {
  if (kOnWindows) GTEST_SKIP() << "the examples are copied by path; Windows compares them in CI";
  copyExamples();
  std::vector<std::string> days = exampleDays("20260302", "20260306");
  expectSameAsLoop({"--chart", "--csv"}, {"20260302", "20260306"}, days, followupName(days));
}

// A day whose quotes name a stock the list lacks stops with "*** New" and writes nothing; the
// days around it are screened, and the follow-up file leaves it out.
TEST_F(RangeTest, ADayThatStopsStopsOnlyThatDay) {
  if (kOnWindows) GTEST_SKIP() << "the examples are copied by path; Windows compares them in CI";
  copyExamples();
  std::string quotes = read("2026.PRN") + "ZZNEW,D,20261202,1.00,1.00,1.00,5.00,1000\n";
  write("2026.PRN", quotes);
  writeFile(loopDir.file("2026.PRN"), quotes);
  std::vector<std::string> days = exampleDays("20261201", "20261204");
  std::string followup = expectSameAsLoop({}, {"20261201", "20261204"}, days, followupName(days));
  EXPECT_EQ(followup.find("20261202,"), std::string::npos) << followup;
  EXPECT_FALSE(exists("20261202"));
}

// Every day of the range stops (the year before has no quote file): no report, no follow-up.
TEST_F(RangeTest, ARangeWhoseDaysAllStopWritesNoFollowupFile) {
  if (kOnWindows) GTEST_SKIP() << "the examples are copied by path; Windows compares them in CI";
  copyExamples();
  std::vector<std::string> days = exampleDays("20250101", "20250108");
  ASSERT_FALSE(days.empty());
  expectSameAsLoop({}, {"20250101", "20250108"}, days, "");
}

// Quote files out of order, with a repeated index date, a junk one, one with a sign, and one of
// another year in 1998.PRN; a stock without a target quote on the last day, one quoted on the
// last day but not on its reference trading day, a day without marked stocks and a day that
// stops with "*** New". The follow-up file is computed by hand: changes (target / reference - 1)
// x 100 as floats, averages sum / count as floats. The same again with more dates in 1998.PRN
// than the index of a quote file keeps, so that the range's days are read from its lines, where
// the repeated index date comes twice: each day is still screened once.
TEST_F(RangeTest, AHostileExchangeAndItsFollowupFile) {
  std::string list = listLine("A", "Alpha", '1', 'A') + listLine("B", "Beta", '1', 'A') +
                     listLine("C", "Gamma", '1', 'A') + listLine("D", "Delta", '1', 'B') +
                     listLine("E", "Epsilon", '1', 'B');
  auto quotes = [](const std::string& date, const std::vector<std::string>& stocks) {
    std::string lines;
    for (std::size_t i = 0; i + 1 < stocks.size(); i += 2) {
      lines += quoteLine(stocks[i], date, stocks[i + 1]);
    }
    return lines;
  };
  std::string previous =
      kHeader + indexLine("19970301") +
      quotes("19970301", {"A", "10", "B", "10", "C", "10", "D", "10", "E", "10"}) +
      indexLine("19970316") + quotes("19970316", {"A", "20", "B", "20", "C", "20", "D", "20"});
  std::string current =
      kHeader + indexLine("19980317") +
      quotes("19980317", {"A", "30", "B", "10", "D", "20", "E", "15"}) + indexLine("19980305") +
      quotes("19980305", {"A", "11", "B", "9", "C", "10", "D", "10", "E", "10"}) +
      "AEX,I,junk,1\n" + indexLine("19980317") + indexLine("19971231") + indexLine("+19980320") +
      quotes("19980320", {"NEW", "5", "A", "1"}) + indexLine("19980316") +
      quotes("19980316", {"A", "20", "B", "20", "C", "20", "D", "20"});
  // Quotes of 2,000 dates before the range, where an index keeps 1,024 dates at most.
  std::string tooManyDates;
  for (int date = 10000000; date < 10002000; ++date) {
    tooManyDates += quoteLine("A", std::to_string(date), "1");
  }
  const std::vector<std::string> days = {"19980305", "19980316", "19980317", "19980320"};
  const std::string name = "19980305-19980317.csv";
  for (const std::string& more : {std::string(), tooManyDates}) {
    SCOPED_TRACE(more.empty() ? "1998.PRN indexed" : "1998.PRN with too many dates to index");
    for (const std::string& file : {days[0], days[1], days[2], name}) {
      std::remove(dir.file(file).c_str());
      std::remove(loopDir.file(file).c_str());
    }
    writeInputs({{"AANDELEN.LST", list}, {"1997.PRN", previous}, {"1998.PRN", current + more}});
    std::string followup = expectSameAsLoop({}, {"19970320", "19980331"}, days, name);
    // 19980305: A +10, B -10 (marked), C 0, D 0, E 0; followed to 19980317: A 30/11 ->
    // 172.72728, B 10/9 -> 11.111111, C has no price there, D 100, E 50, quoted there though
    // not on that day's reference trading day; (172.72728 + 100 + 50) / 3 = 107.57577.
    // 19980316: every change 0, nothing marked, E without quotes. 19980317: A +50, B -50
    // (marked), C and E skipped, D 0.
    // The index stands at the same value on every day: its changes are 0.
    EXPECT_EQ(followup, kFollowupHeader +
                            "19980305,19970301,5,1,-10,2.5,19980317,1,11.111111,3,107.57577,2,0" +
                            kPastTheQuoteFiles +
                            "\r\n"
                            "19980316,19970316,4,0,,0,19980317,0,,3,0,1,0" +
                            kPastTheQuoteFiles +
                            "\r\n"
                            "19980317,19970316,3,1,-50,25,19980317,1,0,2,0,0," +
                            kPastTheQuoteFiles + "\r\n");
  }
}

// On an exchange large enough for the readings ahead, each day's run takes what was read ahead
// for it while the day before was screened: its stock list, its target quotes and the quotes of
// its reference trading day, both found in the indexes kept of the quote files.
TEST_F(RangeTest, OnALargeExchangeEachDayTakesWhatWasReadAheadForIt) {
  constexpr int kStocks = 900;
  // Lines too short for an entry make the list large enough to be read ahead too.
  std::string list = largeStockList(kStocks);
  for (int i = 0; i < 3000; ++i) list += std::string(40, ' ') + "\n";
  writeInputs({{"AANDELEN.LST", list},
               {"1997.PRN", largeQuoteFile("1997", kStocks)},
               {"1998.PRN", largeQuoteFile("1998", kStocks)}});
  const std::vector<std::string> days = {"19980528", "19980529", "19980530", "19980601",
                                         "19980602"};
  expectSameAsLoop({"--csv"}, {"19980528", "19980602"}, days, followupName(days));
}

// A report that cannot be written, flushed to disk, or whose directory cannot be flushed, on a
// day of a range: that day ends with "Error: cannot write file" right after the line announcing
// its report, before any line of the next day, which goes on as in the loop where that day
// alone meets the failure; the follow-up file leaves the day out. The range writes the last of
// each report's lines and names it on a thread while the next day runs, the loop on the run's
// own thread. With --csv or --chart the day's file beside the report is named after it, its
// directory flushed then too, and so never left without its report.
TEST_F(RangeTest, AReportThatCannotBeWrittenStopsOnlyItsDay) {
  if (kOnWindows) GTEST_SKIP() << "the writes are failed with LD_PRELOAD, on Linux only";
  copyExamples();
  const std::vector<std::string> days = exampleDays("20261201", "20261204");
  ASSERT_EQ(days.size(), 4u);
  const struct {
    std::vector<std::string> options;
    std::string kind;
    std::size_t callsPerDay;  // of the kind; the day's report makes the first
  } cases[] = {
      // Each report, a few lines long, is written with one write.
      {{}, "write-file", 1},
      {{}, "flush-file", 1},
      {{}, "flush-directory", 1},
      {{"--chart"}, "flush-directory", 2},
      {{"--csv"}, "flush-directory", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind + (c.options.empty() ? "" : " " + c.options.front()));
    for (std::size_t failing : {0u, 1u, 3u}) {
      RunOptions range, alone;
      range.environment = faultLibraryEnvironment(
          {"FAULT_KIND=" + c.kind, "FAULT_AT=" + std::to_string(failing * c.callsPerDay + 1)});
      alone.environment = faultLibraryEnvironment({"FAULT_KIND=" + c.kind, "FAULT_AT=1"});
      std::vector<RunOptions> dayRuns(days.size());
      dayRuns[failing] = alone;
      std::vector<std::string> reported = days;
      reported.erase(reported.begin() + static_cast<long>(failing));
      std::string followup = expectSameAsLoop(c.options, {days.front(), days.back()}, days,
                                              followupName(reported), range, dayRuns);
      EXPECT_EQ(followup.find(days[failing] + ","), std::string::npos) << followup;
      for (const char* extension : {"", ".csv", ".svg"}) {
        EXPECT_FALSE(exists(days[failing] + extension)) << extension;
        for (const std::string& day : days) {
          std::remove(dir.file(day + extension).c_str());
          std::remove(loopDir.file(day + extension).c_str());
        }
      }
      std::remove(dir.file(followupName(reported)).c_str());
      std::remove(dir.file(rangeChartName(followupName(reported))).c_str());
    }
  }
}

// On one processor, or two, the pool has no thread, or one, to name a report on: the report is
// then named on the run's own thread, after the last of its lines held in memory are written
// there, as a day alone names it.
TEST_F(RangeTest, WithoutAThreadToNameItOnEachReportIsNamedAsADayAloneNamesIt) {
  if (kOnWindows) GTEST_SKIP() << "the processors are chosen on Linux only";
  copyExamples();
  const std::vector<std::string> days = exampleDays("20261201", "20261204");
  for (unsigned processors : {1u, 2u}) {
    SCOPED_TRACE(std::to_string(processors) + " processors");
    RunOptions range;
    range.processors = processors;
    expectSameAsLoop({}, {days.front(), days.back()}, days, followupName(days), range);
    for (const std::string& day : days) {
      std::remove(dir.file(day).c_str());
      std::remove(loopDir.file(day).c_str());
    }
    std::remove(dir.file(followupName(days)).c_str());
  }
}

// Without its last date the range ends on the day a run without a date screens, the last
// trading day of the clock year's quote file; without that file the range stops.
TEST_F(RangeTest, WithoutALastDateTheRangeEndsOnTheLastTradingDay) {
  std::string year = std::to_string(clockYear());
  std::string before = std::to_string(clockYear() - 1);
  std::vector<Listed> stocks = {{"A", "Alpha", '1', 'A', "10", "12"},
                                {"B", "Beta", '1', 'A', "10", "8"}};
  std::map<std::string, std::string> inputs = exchangeFiles(stocks, before + "0301", year + "0310");
  EXPECT_EQ(run({"--from", year + "0301"}).out,
            console("Error: file " + year + ".PRN does not exist\n"));
  inputs[year + ".PRN"] += indexLine(year + "0305") + quoteLine("A", year + "0305", "11") +
                           quoteLine("B", year + "0305", "9");
  writeInputs(inputs);
  expectSameAsLoop({"--csv"}, {year + "0301"}, {year + "0305", year + "0310"},
                   year + "0305-" + year + "0310.csv");
}

// An older follow-up file is replaced by the new one.
TEST_F(RangeTest, AnOlderFollowupFileIsReplaced) {
  if (kOnWindows) GTEST_SKIP() << "the examples are copied by path; Windows compares them in CI";
  copyExamples();
  write("20261230-20261231.csv", "old\n");
  run({"--from", "20261230", "20261231"});
  EXPECT_EQ(read("20261230-20261231.csv").substr(0, kFollowupHeader.size()), kFollowupHeader);
}

// A follow-up file that cannot be written, flushed to disk, or whose directory cannot be
// flushed: its announcement is followed by the error, and no file of its name is left, an older
// one included, beside the days' reports. It is the range's last file, so the last call of each
// kind is its own.
TEST_F(RangeTest, AFollowupFileThatCannotBeWrittenLeavesNoOlderOne) {
  if (kOnWindows) GTEST_SKIP() << "the writes are failed with LD_PRELOAD, on Linux only";
  copyExamples();
  const std::map<std::string, std::string> inputs = files();
  const std::vector<std::string> days = exampleDays("20261228", "20261231");
  const std::vector<std::string> args = {"--from", days.front(), days.back()};
  const std::string followup = followupName(days);
  // Only the inputs and an older follow-up file before each run.
  auto startOver = [&] {
    for (const auto& entry : files()) {
      if (!inputs.contains(entry.first)) std::remove(dir.file(entry.first).c_str());
    }
    write(followup, "old\n");
  };
  startOver();
  const std::string whole = run(args).out;
  std::map<std::string, std::string> reports = files();
  ASSERT_EQ(reports.erase(followup), 1u);
  for (const std::string kind : {"write-file", "flush-file", "flush-directory"}) {
    SCOPED_TRACE(kind);
    startOver();
    ReachableFaults faults({"FAULT_KIND=" + kind});
    run(args, faults.counting());
    const unsigned long calls = faults.reached();
    ASSERT_GT(calls, days.size());
    startOver();
    const auto [wholeDays, summary] = splitRangeSummary(whole);
    EXPECT_EQ(run(args, faults.failing(calls)).out,
              wholeDays + console("Error: cannot write file " + followup + "\n") + summary);
    std::map<std::string, std::string> left = files();
    EXPECT_EQ(left.erase(followup), 0u);
    EXPECT_TRUE(left == reports);  // the days' reports stay, and nothing else is there
  }
}

// A follow-up file named after other days than the range's first and last leaves the older
// follow-up files of the range's days as they were, and names each after its own line; one of
// other days, or any follow-up file beside a range's own name, goes unnamed.
TEST_F(RangeTest, OlderFollowupFilesOfTheRangeLeftAloneAreNamed) {
  if (kOnWindows) GTEST_SKIP() << "the examples are copied by path; Windows compares them in CI";
  copyExamples();
  const std::vector<std::string> older = {"20261201-20261231.csv",     "20261228-20261230.csv",
                                          "20261228-20261231.csv",     "20261229-20261231.csv",
                                          "20261228-20261231.csv.bak", "20261229-2026123.csv"};
  for (const std::string& name : older) write(name, "old\n");
  // The first day stops, since a folder holds its report's name.
  ASSERT_EQ(::mkdir(dir.file("20261228").c_str(), 0755), 0);
  std::string out = splitRangeSummary(run({"--from", "20261228", "20261231"}).out).first;
  const std::string tail = console(
      "File 20261229-20261231.csv is being created\n"
      "Older follow-up file 20261228-20261230.csv was left alone\n"
      "Older follow-up file 20261228-20261231.csv was left alone\n");
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  for (const std::string& name : older) {
    if (name == "20261229-20261231.csv") continue;  // replaced
    EXPECT_EQ(read(name), "old\n") << name;
  }
  // The range's own name: the older files of some of its days stay unnamed.
  std::string whole = splitRangeSummary(run({"--from", "20261229", "20261231"}).out).first;
  const std::string created = console("File 20261229-20261231.csv is being created\n");
  EXPECT_EQ(whole.substr(whole.size() - created.size()), created);
  EXPECT_EQ(whole.find("Older follow-up file"), std::string::npos);
}

// A stock list replaced during a range by one of the same stocks in another order: each day's
// stocks are followed by their codes to the last day's, so the follow-up file is the one of the
// range without the change, wherever in the range the list changes. The two rows swapped come
// first, so that each average sums the same changes in the same order but for two that commute.
TEST_F(RangeTest, AStockListReplacedDuringARangeFollowsEachStockByItsCode) {
  if (kOnWindows) GTEST_SKIP() << "the list is replaced with LD_PRELOAD, on Linux only";
  copyExamples();
  const std::string list = read("AANDELEN.LST");
  const std::size_t second = list.find('\n') + 1, third = list.find('\n', second) + 1;
  const std::string swapped =
      list.substr(second, third - second) + list.substr(0, second) + list.substr(third);
  const std::vector<std::string> args = {"--from", "20261221", "20261231"};
  const std::string followup = "20261221-20261231.csv";
  run(args);
  const std::string unchanged = read(followup);
  ReachableFaults replacements(
      {"FAULT_KIND=rename", "FAULT_RENAME_FROM=swapped.LST", "FAULT_RENAME_TO=AANDELEN.LST"});
  run(args, replacements.counting());
  const unsigned long reads = replacements.reached();
  ASSERT_GT(reads, 10u);
  replacements.failEach(
      reads,
      [&](unsigned long at, const RunOptions& replacing) {
        SCOPED_TRACE("the list replaced at read " + std::to_string(at));
        write("AANDELEN.LST", list);
        write("swapped.LST", swapped);
        run(args, replacing);
        EXPECT_EQ(read(followup), unchanged);
      },
      [](unsigned long at) { return at + 3; });
}

// What stops a range before any day: its arguments, a missing year's file, no trading day.
TEST_F(RangeTest, ARangeThatStopsBeforeAnyDay) {
  if (kOnWindows) GTEST_SKIP() << "the examples are copied by path; Windows compares them in CI";
  copyExamples();
  std::map<std::string, std::string> before = files();
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{"--from"}, "Error: --from needs a date YYYYMMDD\n"},
      {{"--csv", "--from"}, "Error: --from needs a date YYYYMMDD\n"},
      {{"--from", "2026120"}, "Error: 2026120 is not a date YYYYMMDD of eight digits\n"},
      {{"--from", "20261201", "2026123x"},
       "Error: 2026123x is not a date YYYYMMDD of eight digits\n"},
      {{"--from", "+2026120", "20261231"},
       "Error: +2026120 is not a date YYYYMMDD of eight digits\n"},
      {{"--from", "--csv", "20261231"}, "Error: --csv is not a date YYYYMMDD of eight digits\n"},
      {{"--from", "202612011", "20261218"},
       "Error: 202612011 is not a date YYYYMMDD of eight digits\n"},
      {{"--from", "20261201", "202612181"},
       "Error: 202612181 is not a date YYYYMMDD of eight digits\n"},
      {{"--from", "20261231", "20261201"},
       "Error: the range's first date 20261231 is after its last date 20261201\n"},
      {{"--from", "20261219", "20261218"},
       "Error: the range's first date 20261219 is after its last date 20261218\n"},
      {{"--from", "20261201", "20261231", "20261231"},
       "Error: only YYYYMMDD can be used as an argument\n"},
      {{"--csv", "--csv", "--from", "20261201"},
       "Error: only YYYYMMDD can be used as an argument\n"},
      {{"20261201", "--from", "20261231"}, "Error: only YYYYMMDD can be used as an argument\n"},
      {{"--from", "20261225", "20261227"}, "Error: no trading day from 20261225 to 20261227\n"},
      {{"--from", "20261225", "20261225"}, "Error: no trading day from 20261225 to 20261225\n"},
      {{"--from", "20231201", "20250110"}, "Error: file 2023.PRN does not exist\n"},
      {{"--from", "20261201", "20270110"}, "Error: file 2027.PRN does not exist\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.args).out, console(c.out)) << c.args.back();
    EXPECT_EQ(files(), before) << c.args.back();
  }
}

// A report named on a thread while the range goes on keeps its last lines until the naming has
// written them, whatever the run's own thread does meanwhile. Where memory is limited, they are
// left in the buffer of the report's writer; each write of the naming waits until the run's own
// thread has joined a thread, which first overwrites the stack below that call, as any later
// call may overwrite a frame that has returned (under AddressSanitizer such a frame is watched
// as well, where its size lets it be).
TEST_F(RangeTest, AReportNamedOnAThreadKeepsItsLastLinesUntilTheyAreWritten) {
  if (kOnWindows) GTEST_SKIP() << "the stack is overwritten with LD_PRELOAD, on Linux only";
#ifdef STOCKSCREEN_EMULATOR
  GTEST_SKIP() << "the emulator needs an address space of its own";
#endif
  if (kUnderThreadSanitizer) GTEST_SKIP() << "the sanitizer needs an address space of its own";
  copyExamples();
  const std::vector<std::string> days = exampleDays("20261201", "20261204");
  RunOptions range;
  range.addressSpaceLimit = std::numeric_limits<long>::max();  // a limit, though not a short one
  range.environment = faultLibraryEnvironment({"FAULT_OVERWRITE_STACK=1"});
#ifdef STOCKSCREEN_SANITIZED
  range.environment.push_back(
      "ASAN_OPTIONS=verify_asan_link_order=0:detect_stack_use_after_return=1");
#endif
  expectSameAsLoop({}, {days.front(), days.back()}, days, followupName(days), range);
}

// Memory running out twice in a row, so that the retry after the pool gave back what it held
// fails too, at any allocation of a range whose reports are named on threads while the next days
// run; its first day stops and the name of its second day's report is taken by another file
// meanwhile. Every report is whole or absent, each announced report is there or has its error,
// and the follow-up file is named after the first and the last day with a report, and is there,
// with a line for each of them, when it is announced without an error, and absent otherwise.
TEST_F(RangeTest, MemoryRunningOutTwiceWhileReportsAreNamedLeavesAFollowupOfTheReports) {
  if (kOnWindows) GTEST_SKIP() << "the allocations are failed with LD_PRELOAD, on Linux only";
#ifdef STOCKSCREEN_SANITIZED
  GTEST_SKIP() << "the sanitizer's allocator cannot be interposed";
#endif
  copyExamples();
  // 20251231 stops, since 2024.PRN is missing.
  const std::vector<std::string> days = {"20251231", "20260102", "20260105", "20260106",
                                         "20260107"};
  const std::string taken = "20260102", oldReport = "old report\r\n", other = "another file\n";
  const std::vector<std::string> args = {"--from", days.front(), days.back()};
  auto setUpRun = [&] {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      std::string name = entry.path().filename().string();
      if (name.rfind("2026", 0) == 0 || name.rfind("2025", 0) == 0) {
        if (name.find(".PRN") == std::string::npos) std::filesystem::remove(entry.path());
      }
    }
    write(taken, oldReport);
    write("other", other);
  };
  ReachableFaults faults(
      {"FAULT_LINK_AFTER_UNLINK=" + dir.file("other"), "FAULT_KIND=malloc", "FAULT_RUN=2"});
  auto has = [](const std::string& out, const std::string& line) {
    return out.find("\n" + line + "\r\n") != std::string::npos || out.rfind(line + "\r\n", 0) == 0;
  };

  setUpRun();
  const RunResult normal = run(args, faults.counting());
  const unsigned long allocations = faults.reached();
  const std::vector<std::string> normallyReported = {"20260105", "20260106", "20260107"};
  const std::string normalName = "20260105-20260107.csv";
  ASSERT_TRUE(has(normal.out, "Error: cannot write file " + taken)) << normal.out;
  ASSERT_TRUE(has(normal.out, "File " + normalName + " is being created")) << normal.out;
  std::map<std::string, std::string> reports;
  for (const std::string& day : normallyReported) reports[day] = read(day);
  const std::string wholeFollowup = read(normalName);
  ASSERT_GT(allocations, 100u);

  std::size_t followupsLost = 0;  // runs whose reports are all there but not their follow-up
  faults.failEach(allocations, [&](unsigned long at, const RunOptions& failing) {
    SCOPED_TRACE("allocations " + std::to_string(at) + " and " + std::to_string(at + 1));
    setUpRun();
    RunResult result = run(args, failing);
    ASSERT_EQ(result.exitStatus, 0);
    const std::string& out = result.out;
    std::vector<std::string> reported;
    for (const std::string& day : days) {
      bool announced = has(out, "File " + day + " is being created");
      bool failed = has(out, "Error: cannot write file " + day);
      bool there = reports.count(day) == 1 && exists(day) && read(day) == reports[day];
      if (there) reported.push_back(day);
      EXPECT_EQ(announced, there || failed) << day << "\n" << out;
      EXPECT_FALSE(there && failed) << day << "\n" << out;
      if (day == taken) {
        EXPECT_TRUE(read(day) == oldReport || read(day) == other) << day;
      } else if (!there) {
        EXPECT_FALSE(exists(day)) << day;
      }
    }
    // The follow-up file's names in the console, announced or failed.
    std::vector<std::string> names;
    std::size_t start = 0;
    for (std::size_t end; (end = out.find("\r\n", start)) != std::string::npos; start = end + 2) {
      std::string line = out.substr(start, end - start);
      for (const std::string prefix : {"File ", "Error: cannot write file "}) {
        std::string name = line.substr(std::min(prefix.size(), line.size()), 21);
        if (line.rfind(prefix, 0) == 0 && name.size() == 21 && name.compare(17, 4, ".csv") == 0 &&
            std::find(names.begin(), names.end(), name) == names.end()) {
          names.push_back(name);
        }
      }
    }
    if (reported.empty()) {
      EXPECT_TRUE(names.empty()) << out;
      return;
    }
    const std::string name = reported.front() + "-" + reported.back() + ".csv";
    EXPECT_EQ(names, std::vector<std::string>{name}) << out;
    if (has(out, "Error: cannot write file " + name)) {
      EXPECT_FALSE(exists(name));
      if (reported == normallyReported) ++followupsLost;
    } else if (exists(name)) {
      std::string text = read(name);
      std::string dates, expected;  // the first field of each line after the header
      for (std::size_t at = text.find("\r\n"); at != std::string::npos && at + 2 < text.size();
           at = text.find("\r\n", at + 2)) {
        dates += text.substr(at + 2, 9);
      }
      for (const std::string& day : reported) expected += day + ",";
      EXPECT_EQ(dates, expected) << out;
      if (reported == normallyReported) {
        EXPECT_EQ(text, wholeFollowup);
      }
    } else {
      ADD_FAILURE() << name << " announced without an error but not there:\n" << out;
    }
  });
  EXPECT_GT(followupsLost, 0u);
}

// Memory running out at any allocation of a range, with --csv and, on one processor, without it:
// every run ends normally; once a day has announced its report, nothing but its other files'
// lines follows before the next day (the follow-up losing its memory then is the follow-up
// file's failure, not the day's); the follow-up file is announced after the first and the last
// day whose report has its name, a day whose follow-up ran out of memory included, and is there
// whole when announced without an error; after its error no file of its name is left, an older
// one included. An older file of another name is left alone.
TEST_F(RangeTest, MemoryRunningOutAnywhereLeavesTheDaysAndTheFollowupFileWholeOrAbsent) {
  if (kOnWindows) GTEST_SKIP() << "the allocations are failed with LD_PRELOAD, on Linux only";
#ifdef STOCKSCREEN_SANITIZED
  GTEST_SKIP() << "the sanitizer's allocator cannot be interposed";
#endif
  copyExamples();
  const std::map<std::string, std::string> inputs = files();
  const std::vector<std::string> days = {"20260105", "20260106", "20260107"};
  const std::string followup = followupName(days);
  // Only the inputs and an older follow-up file of the whole range's name before each run.
  auto startOver = [&] {
    for (const auto& entry : files()) {
      if (!inputs.contains(entry.first)) std::remove(dir.file(entry.first).c_str());
    }
    write(followup, "old\n");
  };
  // The name in `line` = `before` NAME `after`, NAME a follow-up file's; empty when none.
  auto followupIn = [](const std::string& line, const std::string& before,
                       const std::string& after) {
    const std::size_t size = 8 + 1 + 8 + 4;  // "FIRST-LAST.csv"
    bool is = line.size() == before.size() + size + after.size() && line.rfind(before, 0) == 0 &&
              line[before.size() + 8] == '-' &&
              line.compare(line.size() - after.size() - 4, std::string::npos, ".csv" + after) == 0;
    return is ? line.substr(before.size(), size) : std::string();
  };
  const struct {
    std::vector<std::string> options;
    unsigned processors;  // 0: all
  } configurations[] = {{{"--csv"}, 0}, {{}, 1}};
  for (const auto& configuration : configurations) {
    SCOPED_TRACE(configuration.options.empty() ? "one processor" : "--csv");
    std::vector<std::string> args = configuration.options;
    args.insert(args.end(), {"--from", days.front(), days.back()});
    RunOptions plain;
    plain.processors = configuration.processors;
    startOver();
    run(args, plain);
    const std::string wholeFollowup = read(followup);
    ASSERT_NE(wholeFollowup, "old\n");
    startOver();
    ReachableFaults faults({"FAULT_KIND=malloc"}, plain);
    run(args, faults.counting());
    const unsigned long allocations = faults.reached();
    ASSERT_GT(allocations, 100u);
    faults.failEach(allocations, [&](unsigned long at, const RunOptions& failing) {
      startOver();
      RunResult result = run(args, failing);
      std::string what = "allocation " + std::to_string(at);
      ASSERT_EQ(result.exitStatus, 0) << what;
      std::vector<std::string> reported;  // the days whose report has its name
      std::string announced;              // the follow-up file's name, once announced
      bool afterReport = false, followupFailed = false;
      std::size_t start = 0;
      for (std::size_t end; (end = result.out.find("\r\n", start)) != std::string::npos;
           start = end + 2) {
        std::string line = result.out.substr(start, end - start);
        if (std::string name = followupIn(line, "File ", " is being created"); !name.empty()) {
          EXPECT_EQ(announced, "") << what << ": announced twice";
          announced = name;
          afterReport = false;
        } else if (name = followupIn(line, "Error: cannot write file ", ""); !name.empty()) {
          EXPECT_EQ(name, announced) << what << ": the follow-up file's error, not after it";
          followupFailed = true;
        } else if (line.rfind("Searching ", 0) == 0 ||
                   line == "Error: cannot allocate enough memory") {
          afterReport = false;  // the next day's first line
        } else if (afterReport) {
          const std::string csv = ".csv is being created";
          bool csvLine = line.rfind("File ", 0) == 0 && line.size() > csv.size() &&
                         line.compare(line.size() - csv.size(), csv.size(), csv) == 0;
          EXPECT_TRUE(csvLine || line.rfind("Error: cannot write file ", 0) == 0)
              << what << ": after the report, " << line;
          if (!reported.empty() && line == "Error: cannot write file " + reported.back()) {
            reported.pop_back();
          }
        } else if (line.rfind("File 2026", 0) == 0 && line.size() == 5 + 8 + 17) {
          afterReport = true;
          reported.push_back(line.substr(5, 8));
        }
      }
      EXPECT_EQ(announced, reported.empty() ? "" : followupName(reported)) << what;
      if (!announced.empty() && !followupFailed) {
        ASSERT_TRUE(exists(announced)) << what;
        if (reported.size() == days.size()) {
          EXPECT_EQ(read(announced), wholeFollowup) << what;
        }
      } else if (!announced.empty()) {
        EXPECT_FALSE(exists(announced)) << what;
      }
      if (announced != followup) {
        EXPECT_EQ(read(followup), "old\n") << what;
      }
    });
    if (HasFailure()) return;
  }
}

// Memory running out on a thread beside the run's own, at each allocation made there, in a
// range of the example, plain over three days and with --csv --chart over two: a day computed
// ahead that met it is computed again in its turn, with the days after it, so that the range is
// exactly the loop of its days, console and files, followed by its whole follow-up file.
TEST_F(RangeTest, MemoryRunningOutAheadOfItsTurnLeavesTheRangeTheLoopOfItsDays) {
  if (kOnWindows) GTEST_SKIP() << "the allocations are failed with LD_PRELOAD, on Linux only";
#ifdef STOCKSCREEN_SANITIZED
  GTEST_SKIP() << "the sanitizer's allocator cannot be interposed";
#endif
  copyExamples();
  const std::map<std::string, std::string> inputs = files();
  // Only the inputs in both folders before each run.
  auto startOver = [&] {
    for (const TempDir* folder : {&dir, &loopDir}) {
      for (const auto& entry : std::filesystem::directory_iterator(folder->path())) {
        std::string name = entry.path().filename().string();
        if (!inputs.contains(name)) std::remove(folder->file(name).c_str());
      }
    }
  };
  const struct {
    std::vector<std::string> options;
    std::string last;  // the range's last day, from 20261201
  } cases[] = {{{}, "20261203"}, {{"--csv", "--chart"}, "20261202"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "plain" : "--csv --chart");
    const std::vector<std::string> days = exampleDays("20261201", c.last);
    const std::string followup = followupName(days);
    startOver();
    std::string loopOut;
    std::vector<std::pair<std::string, std::string>> dayOuts;
    for (const std::string& day : days) {
      std::vector<std::string> args = c.options;
      args.push_back(day);
      dayOuts.emplace_back(day, runStockscreen(loopDir.path(), args).out);
      loopOut += dayOuts.back().second;
    }
    loopOut += console("File " + followup + " is being created\n");
    if (!c.options.empty())
      loopOut += console("File " + rangeChartName(followup) + " is being created\n");
    loopOut += rangeSummaryOf(days.front(), days.back(), dayOuts);
    std::map<std::string, std::string> expected;  // the loop's files, the follow-up file, the chart
    for (const auto& entry : std::filesystem::directory_iterator(loopDir.path())) {
      expected[entry.path().filename().string()] = readFile(entry.path().string());
    }
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--from", days.front(), days.back()});
    ReachableFaults faults({"FAULT_KIND=malloc", "FAULT_AHEAD=1"});
    ASSERT_EQ(run(args, faults.counting()).out, loopOut);
    ASSERT_TRUE(exists(followup));
    expected[followup] = read(followup);
    if (!c.options.empty()) expected[rangeChartName(followup)] = read(rangeChartName(followup));
    ASSERT_TRUE(files() == expected);
    const unsigned long allocations = faults.reached();
    if (allocations == 0) GTEST_SKIP() << "on one processor no day is computed ahead";
    faults.failEach(allocations, [&](unsigned long at, const RunOptions& failing) {
      SCOPED_TRACE("allocation " + std::to_string(at) + " beside the run's thread");
      startOver();
      EXPECT_EQ(run(args, failing).out, loopOut);
      EXPECT_TRUE(files() == expected);
    });
    if (HasFailure()) return;
  }
}

// After the follow-up file's lines a range prints its summary, and nothing after it: the range
// asked for, its trading days, the reports written, and each day without a report with its
// first line that stopped it. On the example: a day that stops with "*** New", a day whose
// report's name a folder holds, the days of 2025 without 2024.PRN across New Year, and a range
// whose days all stop and so write no follow-up file.
TEST_F(RangeTest, TheSummaryNamesEachDayWithoutAReport) {
  if (kOnWindows) GTEST_SKIP() << "the examples are copied by path; Windows compares them in CI";
  const std::string missing2024 = ": Error: file 2024.PRN does not exist\n";
  const struct {
    std::vector<std::string> range;
    std::string lastLines;  // the follow-up file's, then the summary
  } cases[] = {
      {{"20261201", "20261204"},
       "File 20261201-20261204.csv is being created\n"
       "Range 20261201 to 20261204: trading days 4, reports written 3\n"
       "No report for 20261202: *** New: ZZNEW\n"},
      {{"20261228", "20261231"},
       "File 20261229-20261231.csv is being created\n"
       "Range 20261228 to 20261231: trading days 4, reports written 3\n"
       "No report for 20261228: Error (SYS" +
           kDirectoryDeleteError + "): cannot delete file 20261228\n"},
      {{"20251222", "20260109"},
       "File 20260102-20260109.csv is being created\n"
       "Range 20251222 to 20260109: trading days 12, reports written 6\n"
       "No report for 20251222" +
           missing2024 + "No report for 20251223" + missing2024 + "No report for 20251224" +
           missing2024 + "No report for 20251229" + missing2024 + "No report for 20251230" +
           missing2024 + "No report for 20251231" + missing2024},
      {{"20250101", "20250108"},
       "Error: file 2024.PRN does not exist\n"
       "Range 20250101 to 20250108: trading days 5, reports written 0\n"
       "No report for 20250102" +
           missing2024 + "No report for 20250103" + missing2024 + "No report for 20250106" +
           missing2024 + "No report for 20250107" + missing2024 + "No report for 20250108" +
           missing2024},
  };
  copyExamples();
  write("2026.PRN", read("2026.PRN") + "ZZNEW,D,20261202,1.00,1.00,1.00,5.00,1000\n");
  ASSERT_EQ(::mkdir(dir.file("20261228").c_str(), 0755), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range.front());
    const std::string out = run({"--from", c.range.front(), c.range.back()}).out;
    const std::string expected = console(c.lastLines);
    ASSERT_GE(out.size(), expected.size());
    EXPECT_EQ(out.substr(out.size() - expected.size()), expected);
  }
}

}  // namespace
}  // namespace stockscreen::testing
