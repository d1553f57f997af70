// Runs over inputs large enough to be read in segments on helper threads and read ahead while
// earlier phases run (quote files of more than 8 MiB, a stock list of more than 128 KiB): what
// fails on a helper thread (an open, a read, an allocation, the start of a thread), and a low
// limit on open descriptors, never crash the run, and a file read ahead gives its result only
// to the reading of that same file.
#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <map>

#include "e2e/exchange.h"
#include "e2e/run_binary.h"

namespace stockscreen::testing {
namespace {

const std::string kTarget = "19980325", kReference = "19970317";
constexpr int kStocks = 5000;
constexpr int kPaddingDays = 80;

// The date of the `k`th padding day of `year`: the first 28 days of the months from `month` on.
std::string paddingDate(int year, int month, int k) {
  char date[16];
  std::snprintf(date, sizeof date, "%04d%02d%02d", year, month + k / 28, 1 + k % 28);
  return date;
}

// A quote file of more than 8 MiB: an index line and a quote of every stock on each padding
// day, then on `day`.
std::string largeQuoteFile(int paddingYear, int paddingMonth, const std::string& day,
                           const std::string& price) {
  std::string file = kHeader;
  file.reserve(std::size_t{18} << 20);
  auto addDay = [&](const std::string& quoteDate, const std::string& quotePrice) {
    file += indexLine(quoteDate);
    for (int i = 0; i < kStocks; ++i) {
      file += quoteLine("S" + std::to_string(i), quoteDate, quotePrice);
    }
  };
  for (int k = 0; k < kPaddingDays; ++k) addDay(paddingDate(paddingYear, paddingMonth, k), "1.00");
  addDay(day, price);
  return file;
}

std::string largeStockList() {
  std::string list;
  for (int i = 0; i < kStocks; ++i) {
    list += listLine("S" + std::to_string(i), "Stock " + std::to_string(i), 'A', "BC"[i % 2]);
  }
  return list;
}

class LargeInputTest : public RunTest {
 protected:
  void SetUp() override {
    write("1997.PRN", largeQuoteFile(1996, 1, kReference, "10.00"));
    write("1998.PRN", largeQuoteFile(1997, 4, kTarget, "12.00"));
    write("AANDELEN.LST", largeStockList());
  }

  // True when `out` is the normal console, or its beginning up to a last line that starts with
  // `errorStart`.
  static bool endsNormallyOrWith(const std::string& out, const std::string& normal,
                                 const std::string& errorStart) {
    if (out == normal) return true;
    std::size_t lastLine = out.rfind('\n', out.size() - 2);
    lastLine = lastLine == std::string::npos ? 0 : lastLine + 1;
    return out.size() >= 2 && normal.compare(0, lastLine, out, 0, lastLine) == 0 &&
           out.compare(lastLine, errorStart.size(), errorStart) == 0;
  }

  // Writes the clock year's quote file and the one before, for a run without an argument: the
  // clock year's with more than 1,024 junk dates in its first segment, so that its index of
  // trading days gives up and its last trading day is searched by the reading alone. Returns
  // the console and the report of that run.
  RunResult writeClockYearGivingUp() {
    int year = static_cast<int>(clockYear());
    std::string previous = std::to_string(year - 1), clock = std::to_string(year);
    write(previous + ".PRN", largeQuoteFile(year - 1, 10, previous + "1229", "1.00"));
    std::string file = largeQuoteFile(year, 1, clock + "1230", "2.00");
    std::string junk;
    for (int i = 0; i < 1100; ++i) junk += quoteLine("J", std::to_string(19000000 + i), "1.00");
    file.insert(file.find(indexLine(clock + "0213")), junk);
    write(clock + ".PRN", file);
    RunResult normal = run({});
    EXPECT_NE(normal.out.find("is being created"), std::string::npos) << normal.out;
    return normal;
  }

  // The report of the run without an argument on that exchange.
  static std::string clockTarget() { return std::to_string(clockYear()) + "1230"; }

  // The reads of a run (only those on other threads than main's when `ahead`).
  static ReachableFaults readsOf(bool ahead) {
    std::vector<std::string> settings = {"FAULT_KIND=read"};
    if (ahead) settings.push_back("FAULT_AHEAD=1");
    return ReachableFaults(settings);
  }
  // A run without an argument with `options`, without the report of the run before.
  RunResult runWithoutArgument(const RunOptions& options) {
    std::remove(dir.file(clockTarget()).c_str());
    return run({}, options);
  }
};

TEST_F(LargeInputTest, AFailureOnAHelperThreadLeavesTheRunAsItWas) {
  if (kOnWindows) GTEST_SKIP() << "the failures are injected with LD_PRELOAD, on Linux only";
#ifdef STOCKSCREEN_PLAIN_READING
  GTEST_SKIP() << "a build without the fast paths reads on no other thread";
#endif
  RunResult normal = run({kTarget});
  ASSERT_NE(normal.out.find("is being created"), std::string::npos) << normal.out;
  std::string normalReport = read(kTarget);
  std::string replaced = normal.out;
  // Every later run replaces the report of the one before.
  replaced.insert(replaced.find(console("\nFile ")),
                  console("Already existing file " + kTarget + " will be deleted.\n"));

  // Only the calls on other threads than main's fail, but for the start of a thread, which
  // may come from either.
  for (const std::string kind : {"open", "read", "malloc", "thread"}) {
#ifdef STOCKSCREEN_SANITIZED
    if (kind == "malloc") continue;  // the sanitizer's allocator cannot be interposed
#endif
    std::vector<std::string> settings = {"FAULT_KIND=" + kind};
    if (kind != "thread") settings.push_back("FAULT_AHEAD=1");
    ReachableFaults faults(settings);
    ASSERT_EQ(run({kTarget}, faults.counting()).out, replaced) << kind;
    unsigned long reached = faults.reached();
    ASSERT_GT(reached, 0u) << kind;
    std::cout << "[ helpers  ] " << kind << ": " << reached << " calls\n";
    // The first calls, and then some spread over the rest: a run takes a while.
    faults.failEach(
        reached,
        [&](unsigned long at, const RunOptions& failing) {
          SCOPED_TRACE(kind + " call " + std::to_string(at));
          RunResult result = run({kTarget}, failing);
          EXPECT_EQ(result.signal, 0);
          EXPECT_EQ(result.out, replaced);
          EXPECT_EQ(read(kTarget), normalReport);
        },
        [&](unsigned long at) { return at + (at < 12 ? 1 : reached / 12 + 1); });
    if (HasFailure()) return;
  }
}

// A read that fails on a helper of the run's own reading in segments only leaves the file to
// the reading alone: the run completes.
TEST_F(LargeInputTest, AFailedReadOnAHelperOfTheRunsOwnReadingIsNoError) {
  if (kOnWindows) GTEST_SKIP() << "the failures are injected with LD_PRELOAD, on Linux only";
#ifdef STOCKSCREEN_PLAIN_READING
  GTEST_SKIP() << "a build without the fast paths reads on no other thread";
#endif
#ifdef STOCKSCREEN_SANITIZED
  GTEST_SKIP() << "runs of a large exchange, too slow under the sanitizers";
#endif
  RunResult normal = writeClockYearGivingUp();
  std::string report = read(clockTarget());
  ReachableFaults reads = readsOf(true);
  unsigned long reached = runWithoutArgument(reads.counting()).signal == 0 ? reads.reached() : 0;
  ASSERT_GT(reached, 0u);
  reads.failEach(
      reached,
      [&](unsigned long at, const RunOptions& failing) {
        SCOPED_TRACE("read " + std::to_string(at) + " of the helpers");
        EXPECT_EQ(runWithoutArgument(failing).out, normal.out);
        EXPECT_EQ(read(clockTarget()), report);
      },
      [&](unsigned long at) { return at + (at < 4 ? 1 : reached / 12 + 1); });
}

// The last trading day searched by the reading alone, once the index gave up: a read that fails
// there stops the run with the file's message, never with a day of the part read.
TEST_F(LargeInputTest, AFailedReadOfTheLastTradingDaySearchStopsTheRun) {
  if (kOnWindows) GTEST_SKIP() << "the failures are injected with LD_PRELOAD, on Linux only";
#ifdef STOCKSCREEN_SANITIZED
  GTEST_SKIP() << "runs of a large exchange, too slow under the sanitizers";
#endif
  RunResult normal = writeClockYearGivingUp();
  ReachableFaults reads = readsOf(false);
  unsigned long reached = runWithoutArgument(reads.counting()).signal == 0 ? reads.reached() : 0;
  ASSERT_GT(reached, 0u);
  const std::string clock = std::to_string(clockYear());
  const std::string previous = std::to_string(clockYear() - 1);
  reads.failEach(
      reached,
      [&](unsigned long at, const RunOptions& failing) {
        SCOPED_TRACE("read " + std::to_string(at));
        RunResult result = runWithoutArgument(failing);
        if (result.out == normal.out) return;
        EXPECT_TRUE(endsNormallyOrWith(result.out, normal.out,
                                       console("Error: cannot read file " + clock)) ||
                    endsNormallyOrWith(result.out, normal.out,
                                       console("Error: cannot read file " + previous)))
            << result.out.substr(0, 400);
      },
      [&](unsigned long at) { return at + (at < 4 ? 1 : reached / 16 + 1); });
}

// Under a low limit of descriptors, with and without the extra files, every run is the run
// without a limit: the budget keeps the descriptors the run's own thread needs.
TEST_F(LargeInputTest, ALowDescriptorLimitChangesNothing) {
  if (kOnWindows) GTEST_SKIP() << "a descriptor limit (RLIMIT_NOFILE) needs POSIX";
#ifdef STOCKSCREEN_EMULATOR
  GTEST_SKIP() << "an emulated run's descriptors count the emulator's own";
#endif
#ifdef STOCKSCREEN_SANITIZED
  GTEST_SKIP() << "the sanitizers need descriptors of their own (a pipe to probe memory)";
#endif
  // From 4 on: the standard descriptors and one for the loader to open the libraries.
  const std::vector<std::string> written = {kTarget, kTarget + ".csv", kTarget + ".svg"};
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{kTarget}, std::vector<std::string>{"--csv", "--chart", kTarget}}) {
    for (const std::string& name : written) std::remove(dir.file(name).c_str());
    RunResult normal = run(args);
    ASSERT_NE(normal.out.find("is being created"), std::string::npos) << normal.out;
    std::map<std::string, std::string> files;
    for (const std::string& name : written) files[name] = exists(name) ? read(name) : "";
    for (long limit = 4; limit <= 16; ++limit) {
      SCOPED_TRACE("at most " + std::to_string(limit) + " descriptors, " +
                   std::to_string(args.size()) + " arguments");
      for (const std::string& name : written) std::remove(dir.file(name).c_str());
      RunOptions limited;
      limited.openFileLimit = limit;
      RunResult result = run(args, limited);
      EXPECT_EQ(result.signal, 0);
      EXPECT_EQ(result.out, normal.out);
      for (const std::string& name : written) {
        EXPECT_EQ(exists(name) ? read(name) : "", files[name]) << name;
      }
      if (HasFailure()) return;
    }
  }
}

// Without an argument, the year before the clock's is read ahead while the clock year's file
// is searched; when that file's last trading day lies in another year, the reference trading
// day is searched in that year's previous file, never in what was read ahead.
TEST_F(LargeInputTest, AFileReadAheadGivesItsResultOnlyToItsOwnReading) {
  unsigned year = clockYear();
  std::string clock = std::to_string(year), previous = std::to_string(year - 1);
  // Its trading days all lie before the reference day.
  write(previous + ".PRN", largeQuoteFile(1995, 1, "19951130", "5.00"));
  write(clock + ".PRN", kHeader + indexLine(kTarget));
  RunResult result = run({});
  std::string expected = console("Searching last trading day in " + clock + ".PRN\n") +
                         consoleUpToSorting("19970316") + consoleOfReport(kTarget);
  EXPECT_EQ(result.out, expected);
}

}  // namespace
}  // namespace stockscreen::testing
