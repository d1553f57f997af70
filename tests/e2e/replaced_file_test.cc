// Quote files replaced the safe way while the run reads them: a new version written beside the
// old one and renamed over it, at reads spread over the whole run (while searching, between
// phases, in the middle of a reading in segments or ahead). Whenever that happens, the report
// is that of one version or the other, never a mix of both.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e/exchange.h"
#include "e2e/large_exchange.h"
#include "e2e/run_binary.h"

namespace stockscreen::testing {
namespace {

constexpr int kStocks = 900;

class ReplacedFileTest : public RunTest {
 protected:
  void SetUp() override {
    if (kOnWindows) GTEST_SKIP() << "the rename is planted with LD_PRELOAD, on Linux only";
#ifdef STOCKSCREEN_SANITIZED
    GTEST_SKIP() << "runs of a large exchange, too slow under the sanitizers";
#endif
    write("AANDELEN.LST", largeStockList(kStocks));
    old1997 = largeQuoteFile("1997", kStocks);
    old1998 = largeQuoteFile("1998", kStocks);
  }

  void writeOld() {
    write("1997.PRN", old1997);
    write("1998.PRN", old1998);
    std::remove(dir.file(kLargeTarget).c_str());
  }

  // How many reads the run of `args` makes on the old files.
  unsigned long readsOf(const std::vector<std::string>& args) {
    RunOptions counting;
    counting.environment = {"LD_PRELOAD=" FAULT_INJECTION_LIBRARY, "FAULT_KIND=rename",
                            "FAULT_AT=0", "FAULT_COUNT=" + dir.file("count")};
    run(args, counting);
    return std::stoul(read("count"));
  }

  // The run of `args` on the old files, with new.PRN (`newBytes`) renamed over `name` at its
  // read `at`.
  RunResult runReplacingAt(const std::vector<std::string>& args, unsigned long at,
                           const std::string& name, const std::string& newBytes) {
    writeOld();
    write("new.PRN", newBytes);
    RunOptions replacing;
    replacing.environment = {"LD_PRELOAD=" FAULT_INJECTION_LIBRARY, "FAULT_KIND=rename",
                             "FAULT_AT=" + std::to_string(at), "FAULT_RENAME_FROM=new.PRN",
                             "FAULT_RENAME_TO=" + name};
    return run(args, replacing);
  }

  // The console and report of a run on the old files, with `name` replaced by `bytes` first.
  RunResult runWith(const std::string& name, const std::string& bytes, std::string& report) {
    writeOld();
    write(name, bytes);
    RunResult result = run({kLargeTarget});
    report = read(kLargeTarget);
    return result;
  }

  // Renames a new version of `name` over it at reads spread over the whole run, and checks
  // that each run reports one version.
  void replaceDuringRuns(const std::string& name, const std::string& newBytes) {
    std::string oldReport, newReport;
    RunResult oldRun = runWith(name, name == "1997.PRN" ? old1997 : old1998, oldReport);
    RunResult newRun = runWith(name, newBytes, newReport);
    ASSERT_TRUE(oldReport != newReport) << "the versions give the same report";

    writeOld();
    unsigned long reads = readsOf({kLargeTarget});
    ASSERT_GT(reads, 100u);
    // Every read near the start and the end of the run, and every seventh between.
    for (unsigned long at = 1; at <= reads + 1; at += (at < 24 || at + 24 > reads) ? 1 : 7) {
      RunResult result = runReplacingAt({kLargeTarget}, at, name, newBytes);
      std::string report = read(kLargeTarget);
      std::string what = name + " replaced at read " + std::to_string(at);
      if (report == oldReport) {
        EXPECT_EQ(result.out, oldRun.out) << what;
      } else {
        EXPECT_EQ(report, newReport) << what << ": a report of neither version";
        EXPECT_EQ(result.out, newRun.out) << what;
      }
      if (::testing::Test::HasFailure()) return;
    }
  }

  // Renames a new version of `name` over it at reads spread over a range of the last days of
  // 1998, read once for all of them: each day's report and console are those of one version,
  // the days of the old version first.
  void replaceDuringRange(const std::string& name, const std::string& newBytes) {
    const std::vector<std::string> days = {"19981224", "19981225", "19981226", "19981227",
                                           "19981228", "19981229", "19981230"};
    const std::string followup = "19981224-19981230.csv";
    auto removeOutputs = [&] {
      for (const std::string& day : days) std::remove(dir.file(day).c_str());
      std::remove(dir.file(followup).c_str());
    };
    // Each day alone on either version: its console and report.
    std::vector<std::string> outs[2], reports[2];
    for (int version = 0; version < 2; ++version) {
      writeOld();
      if (version == 1) write(name, newBytes);
      for (const std::string& day : days) {
        removeOutputs();
        outs[version].push_back(run({day}).out);
        reports[version].push_back(read(day));
      }
    }
    const std::vector<std::string> range = {"--from", days.front(), days.back()};
    writeOld();
    removeOutputs();
    unsigned long reads = readsOf(range);
    ASSERT_GT(reads, 100u);
    for (unsigned long at = 1; at <= reads + 1; at += (at < 24 || at + 24 > reads) ? 1 : 11) {
      removeOutputs();
      RunResult result = runReplacingAt(range, at, name, newBytes);
      std::string what = name + " replaced at read " + std::to_string(at) + " of the range";
      std::string expected;
      int version = 0;
      for (std::size_t d = 0; d < days.size(); ++d) {
        std::string report = read(days[d]);
        if (version == 0 && report != reports[0][d]) version = 1;
        EXPECT_EQ(report, reports[version][d]) << what << ", day " << days[d];
        expected += outs[version][d];
      }
      expected += console("File " + followup + " is being created\n");
      EXPECT_EQ(result.out, expected) << what;
      if (::testing::Test::HasFailure()) return;
    }
  }

  std::string old1997, old1998;
};

// The new versions hold the same days and stocks with other prices, in shorter lines, so that
// a reading of the new file at an offset found in the old one would miss lines or cut them.
TEST_F(ReplacedFileTest, TheReferenceYearReplacedGivesTheReportOfOneVersion) {
  replaceDuringRuns("1997.PRN", largeQuoteFile("1997", kStocks, true));
}

TEST_F(ReplacedFileTest, TheTargetYearReplacedGivesTheReportOfOneVersion) {
  replaceDuringRuns("1998.PRN", largeQuoteFile("1998", kStocks, true));
}

TEST_F(ReplacedFileTest, AFileReplacedDuringARangeGivesEachDayTheReportOfOneVersion) {
  replaceDuringRange("1997.PRN", largeQuoteFile("1997", kStocks, true));
  replaceDuringRange("1998.PRN", largeQuoteFile("1998", kStocks, true));
}

}  // namespace
}  // namespace stockscreen::testing
