// A range's days followed to their horizons in trading days (--horizons) against the index, in
// the follow-up file's columns after the follow-up's, and each day's ranked stocks at each
// horizon in the picks file FIRST-LAST-picks.csv (--picks): on a small exchange computed by
// hand, under a stock list replaced during the range, and under failures of the disk and the
// memory, where the picks file is written whole or not at all.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "console_messages.h"
#include "e2e/exchange.h"
#include "e2e/run_binary.h"

namespace stockscreen::testing {
namespace {

// Four trading days in 1998, each screened against 19970301: A and B of group A, C of group B,
// all at 10 on the reference day. The range is the first three days; 19980305 lies past it in
// the quote file, where C has no quote; 19980303's index line has no value.
std::map<std::string, std::string> smallExchange() {
  const std::string list = listLine("A", "Alpha", '1', 'A') + listLine("B", "Beta", '1', 'A') +
                           listLine("C", "Gamma", '1', 'B');
  const std::string previous = kHeader + "AEX,I,19970301,150\n" + quoteLine("A", "19970301", "10") +
                               quoteLine("B", "19970301", "10") + quoteLine("C", "19970301", "10");
  const std::string current =
      kHeader + "AEX,I,19980302,200\n" + quoteLine("A", "19980302", "11") +
      quoteLine("B", "19980302", "9") + quoteLine("C", "19980302", "12") + "AEX,I,19980303\n" +
      quoteLine("A", "19980303", "12") + quoteLine("B", "19980303", "8") +
      quoteLine("C", "19980303", "13") + "AEX,I,19980304,210\n" + quoteLine("A", "19980304", "10") +
      quoteLine("B", "19980304", "12.50") + quoteLine("C", "19980304", "15") +
      "AEX,I,19980305,220.5\n" + quoteLine("A", "19980305", "13.2") +
      quoteLine("B", "19980305", "9.9");
  return {{"AANDELEN.LST", list}, {"1997.PRN", previous}, {"1998.PRN", current}};
}

const std::vector<std::string> kRange = {"--horizons", "1,3",      "--picks",
                                         "--from",     "19980302", "19980304"};
const std::string kFollowupFile = "19980302-19980304.csv";
const std::string kPicksFile = "19980302-19980304-picks.csv";

// The follow-up file's and the picks file's texts of kRange on smallExchange(), computed by
// hand: each change (later / earlier - 1) x 100 as a float, each average sum / count as a float,
// the spread marked minus unmarked as a float. 19980302 marks B (-10 against its group's 0):
// its first horizon is 19980303, where the index has no value (A 11 -> 12: 9.090909, B 9 -> 8:
// -11.111111, C 12 -> 13: 8.333333), its second 19980305 past the range (A 11 -> 13.2: 20,
// B 9 -> 9.9: 10, C without a quote; the index 200 -> 220.5: 10.25). 19980303 is followed one
// day on to 19980304 (A -16.666666, B 8 -> 12.50: 56.25, C 13 -> 15: 15.384615), three past the
// quote files; so is
// 19980304, one day on to 19980305 (A 10 -> 13.2: 32, marked there as it did worse than its
// group's 12.5; B 12.5 -> 9.9: -20.8; the index 210 -> 220.5: 5). The follow-up to the last day
// covers 2, 1 and 0 trading days, the index 200 -> 210 (5) from 19980302 only.
const std::string kFollowupText =
    "target_date,reference_trading_day,ranked,marked,marked_change_percent,"
    "unmarked_change_percent,followup_date,marked_followed,marked_followup_percent,"
    "unmarked_followed,unmarked_followup_percent,followup_trading_days,index_followup_percent,"
    "d1_marked_followed,d1_marked_percent,d1_unmarked_followed,d1_unmarked_percent,"
    "d1_index_percent,d1_spread_percent,d3_marked_followed,d3_marked_percent,"
    "d3_unmarked_followed,d3_unmarked_percent,d3_index_percent,d3_spread_percent\r\n"
    "19980302,19970301,3,1,-10,15,19980304,1,38.88889,2,7.9545455,2,5,"
    "1,-11.111111,2,8.712121,,-19.82323,1,10,1,20,10.25,-10\r\n"
    "19980303,19970301,3,1,-20,25,19980304,1,56.25,2,-0.64102554,1,,"
    "1,56.25,2,-0.64102554,,56.891026,,,,,,\r\n"
    "19980304,19970301,3,1,0,37.5,19980304,1,0,2,0,0,,1,32,1,-20.8,5,52.8,,,,,,\r\n";
const std::string kPicksText =
    "target_date,code,name,class,group,mark,change_percent,group_average_percent,"
    "d1_date,d1_price,d1_change_percent,d3_date,d3_price,d3_change_percent\r\n"
    "19980302,B,Beta,1,A,J,-10,0,19980303,8,-11.111111,19980305,9.9,10\r\n"
    "19980302,A,Alpha,1,A,N,10,0,19980303,12,9.090909,19980305,13.2,20\r\n"
    "19980302,C,Gamma,1,B,N,20,20,19980303,13,8.333333,19980305,,\r\n"
    "19980303,B,Beta,1,A,J,-20,0,19980304,12.50,56.25,,,\r\n"
    "19980303,A,Alpha,1,A,N,20,0,19980304,10,-16.666666,,,\r\n"
    "19980303,C,Gamma,1,B,N,30,30,19980304,15,15.384615,,,\r\n"
    "19980304,A,Alpha,1,A,J,0,12.5,19980305,13.2,32,,,\r\n"
    "19980304,B,Beta,1,A,N,25,12.5,19980305,9.9,-20.8,,,\r\n"
    "19980304,C,Gamma,1,B,N,50,50,19980305,,,,,\r\n";

// The summary of the range kRange, every day of which writes its report.
const std::string kRangeSummary = "Range 19980302 to 19980304: trading days 3, reports written 3\n";

class PicksTest : public RunTest {
 protected:
  void writeExchange() {
    for (const auto& [name, bytes] : smallExchange()) write(name, bytes);
  }

  // The picks file a run's console ends with before its summary, its last line or the one before
  // its error:
  // there whole when announced without an error (kPicksText when named after the whole range),
  // after its error not there at all, an older one included; an older file of the whole range's
  // name that no run announced is left alone. Returns whether the picks file failed.
  bool expectPicksFileWholeOrAbsent(const std::string& whole) {
    const std::string out = splitRangeSummary(whole).first;
    const std::string created = " is being created", error = "Error: cannot write file ";
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = out.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
      lines.push_back(out.substr(start, end - start));
    }
    const bool failed = !lines.empty() && lines.back().rfind(error, 0) == 0;
    if (failed) lines.pop_back();
    const std::string line = lines.empty() ? std::string() : lines.back();
    const std::string suffix = "-picks.csv" + created;
    if (line.rfind("File ", 0) != 0 || line.size() < suffix.size() ||
        line.compare(line.size() - suffix.size(), suffix.size(), suffix) != 0) {
      // No picks file announced: no day wrote its report.
      EXPECT_TRUE(!exists(kPicksFile) || read(kPicksFile) == "old\n");
      return false;
    }
    const std::string name = line.substr(5, line.size() - 5 - created.size());
    if (failed) {
      EXPECT_EQ(out.substr(out.rfind(error)), console(error + name + "\n"));
      EXPECT_FALSE(exists(name)) << name;
    } else if (name == kPicksFile && exists(kFollowupFile) &&
               read(kFollowupFile) == kFollowupText) {
      EXPECT_EQ(read(name), kPicksText);
    } else {
      // The rows of the days that wrote their reports, in order.
      const std::string text = exists(name) ? read(name) : std::string();
      std::size_t at = 0;
      for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
           start = end + 2) {
        at = kPicksText.find(text.substr(start, end + 2 - start), at);
        EXPECT_NE(at, std::string::npos) << name << ": " << text;
        if (at == std::string::npos) break;
      }
      EXPECT_EQ(text.substr(0, kPicksText.find('\n') + 1),
                kPicksText.substr(0, kPicksText.find('\n') + 1));
    }
    if (name != kPicksFile) {
      EXPECT_EQ(read(kPicksFile), "old\n");
    }
    return failed;
  }
};

// The range's console is its days' and the follow-up file's, then the picks file's line.
TEST_F(PicksTest, TheHorizonsAndThePicksOfASmallExchange) {
  writeExchange();
  write(kPicksFile, "old\n");
  const std::string out = run(kRange).out;
  const std::string tail = console("File " + kFollowupFile + " is being created\nFile " +
                                   kPicksFile + " is being created\n" + kRangeSummary);
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  EXPECT_EQ(read(kFollowupFile), kFollowupText);
  EXPECT_EQ(read(kPicksFile), kPicksText);
}

// Without --picks the range writes no picks file, and its console ends with the follow-up file.
TEST_F(PicksTest, WithoutPicksNoPicksFile) {
  writeExchange();
  const std::string out = run({"--horizons", "1,3", "--from", "19980302", "19980304"}).out;
  const std::string tail = console("File " + kFollowupFile + " is being created\n" + kRangeSummary);
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  EXPECT_EQ(read(kFollowupFile), kFollowupText);
  EXPECT_FALSE(exists(kPicksFile));
}

// Each wrong use of the range's options has its message, and the run touches no file.
TEST_F(PicksTest, EachWrongUseOfTheOptionsHasItsMessage) {
  writeExchange();
  const std::map<std::string, std::string> before = files();
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--horizons"}, "Error: --horizons needs trading days such as 5,20,60\n"},
      {{"--horizons", "0", "--from", "19980302"},
       "Error: --horizons 0: a horizon is a number of trading days from 1 to 1000\n"},
      {{"--horizons", "5,x", "--from", "19980302"},
       "Error: --horizons 5,x: a horizon is a number of trading days from 1 to 1000\n"},
      {{"--horizons", "5,5", "--from", "19980302"},
       "Error: --horizons 5,5: each horizon must be longer than the one before\n"},
      {{"--horizons", "1,2,3,4,5,6,7,8,9", "--from", "19980302"},
       "Error: --horizons 1,2,3,4,5,6,7,8,9: at most 8 horizons\n"},
      {{"--picks"}, "Error: --picks and --horizons are options of a range, with --from\n"},
      {{"--picks", "19980302"},
       "Error: --picks and --horizons are options of a range, with --from\n"},
      {{"--horizons", "5", "19980302"},
       "Error: --picks and --horizons are options of a range, with --from\n"},
      {{"--picks", "--picks", "--from", "19980302"},
       "Error: only YYYYMMDD can be used as an argument\n"},
  };
  for (const auto& c : cases) {
    RunResult result = run(c.args);
    EXPECT_EQ(result.out, console(c.message)) << c.args[0];
    EXPECT_TRUE(files() == before) << c.args[0];
  }
}

// A stock list replaced during the range by one of the same stocks in another order: each day's
// stocks are followed by their codes, so both files are the same wherever in the range the list
// changes (no average sums more than two changes, which commute).
TEST_F(PicksTest, AStockListReplacedDuringTheRangeFollowsEachStockByItsCode) {
  if (kOnWindows) GTEST_SKIP() << "the list is replaced with LD_PRELOAD, on Linux only";
  writeExchange();
  const std::string list = read("AANDELEN.LST");
  const std::size_t second = list.find('\n') + 1, third = list.find('\n', second) + 1;
  const std::string reordered = list.substr(third) + list.substr(0, third);
  RunOptions counting;
  counting.environment = faultLibraryEnvironment(
      {"FAULT_KIND=rename", "FAULT_AT=0", "FAULT_COUNT=" + dir.file("count")});
  run(kRange, counting);
  const unsigned long reads = std::stoul(read("count"));
  ASSERT_GT(reads, 6u);
  for (unsigned long at = 1; at <= reads; ++at) {
    SCOPED_TRACE("the list replaced at read " + std::to_string(at));
    write("AANDELEN.LST", list);
    write("reordered.LST", reordered);
    RunOptions replacing;
    replacing.environment = faultLibraryEnvironment(
        {"FAULT_KIND=rename", "FAULT_AT=" + std::to_string(at), "FAULT_RENAME_FROM=reordered.LST",
         "FAULT_RENAME_TO=AANDELEN.LST"});
    run(kRange, replacing);
    EXPECT_EQ(read(kFollowupFile), kFollowupText);
    EXPECT_EQ(read(kPicksFile), kPicksText);
    if (HasFailure()) return;
  }
}

// A write, a flush of the file or of its folder that fails, at any call of the range: the picks
// file is there whole when announced without an error, and after its error no file of its name
// is left, an older one included.
TEST_F(PicksTest, FailedWritesLeaveThePicksFileWholeOrAbsent) {
  if (kOnWindows) GTEST_SKIP() << "the writes are failed with LD_PRELOAD, on Linux only";
  writeExchange();
  const std::map<std::string, std::string> inputs = files();
  auto startOver = [&] {
    for (const auto& entry : files()) {
      if (!inputs.contains(entry.first)) std::remove(dir.file(entry.first).c_str());
    }
    write(kPicksFile, "old\n");
  };
  const std::string failed = console("Error: cannot write file " + kPicksFile + "\n");
  for (const std::string kind : {"write-file", "flush-file", "flush-directory"}) {
    SCOPED_TRACE(kind);
    startOver();
    ReachableFaults faults({"FAULT_KIND=" + kind});
    const std::pair<std::string, std::string> whole =
        splitRangeSummary(run(kRange, faults.counting()).out);
    const unsigned long calls = faults.reached();
    ASSERT_GT(calls, 1u);
    faults.failEach(calls, [&](unsigned long at, const RunOptions& failing) {
      SCOPED_TRACE("call " + std::to_string(at));
      startOver();
      const std::string out = run(kRange, failing).out;
      // The last call is the picks file's own.
      if (at == calls) {
        EXPECT_EQ(out, whole.first + failed + whole.second);
      }
      expectPicksFileWholeOrAbsent(out);
    });
    if (HasFailure()) return;
  }
}

// Memory running out at any allocation of the range: every run ends normally, and the picks
// file, once announced, is there whole, or after its error not at all, an older one included.
TEST_F(PicksTest, MemoryRunningOutAnywhereLeavesThePicksFileWholeOrAbsent) {
  if (kOnWindows) GTEST_SKIP() << "the allocations are failed with LD_PRELOAD, on Linux only";
#ifdef STOCKSCREEN_SANITIZED
  GTEST_SKIP() << "the sanitizer's allocator cannot be interposed";
#endif
  writeExchange();
  const std::map<std::string, std::string> inputs = files();
  auto startOver = [&] {
    for (const auto& entry : files()) {
      if (!inputs.contains(entry.first)) std::remove(dir.file(entry.first).c_str());
    }
    write(kPicksFile, "old\n");
  };
  startOver();
  ReachableFaults faults({"FAULT_KIND=malloc"});
  run(kRange, faults.counting());
  const unsigned long allocations = faults.reached();
  ASSERT_GT(allocations, 100u);
  unsigned long picksLost = 0;
  faults.failEach(allocations, [&](unsigned long at, const RunOptions& failing) {
    SCOPED_TRACE("allocation " + std::to_string(at));
    startOver();
    RunResult result = run(kRange, failing);
    ASSERT_EQ(result.exitStatus, 0);
    if (expectPicksFileWholeOrAbsent(result.out)) ++picksLost;
  });
  if (HasFailure()) return;
  EXPECT_GT(picksLost, 0u);
}

}  // namespace
}  // namespace stockscreen::testing
