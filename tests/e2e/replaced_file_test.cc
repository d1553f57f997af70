// Input files replaced while the run reads them, at reads spread over the whole run (while
// searching, between phases, in the middle of a reading in segments or ahead): a new version
// written beside the old one and renamed over it, the safe way, or the same file overwritten in
// place (cut, or truncated and written anew), the way curl -o and wget -O overwrite a file.
// Whenever that happens, the report is that of one version or the other, never a mix of both;
// a file overwritten in place may instead stop the run with the read error and no report.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console_messages.h"
#include "e2e/exchange.h"
#include "e2e/large_exchange.h"
#include "e2e/one_processor.h"
#include "e2e/run_binary.h"

namespace stockscreen::testing {
namespace {

constexpr int kStocks = 900;

// Under an emulator, whose runs take many times as long, a change at every read is made at
// every ninth one.
#ifdef STOCKSCREEN_EMULATOR
constexpr unsigned long kEveryRead = 9;
#else
constexpr unsigned long kEveryRead = 1;
#endif

// The read after `at` to make a change at: every one (kEveryRead) with `everyRead`, else each
// of the first and last 24 of `reads` and every `between`th one between them.
unsigned long nextRead(unsigned long at, unsigned long reads, bool everyRead,
                       unsigned long between) {
  if (everyRead) return at + kEveryRead;
  return at + (at < 24 || at + 24 > reads ? 1 : between);
}

// A new version of an input file and how it takes the old one's place at a read of the run.
struct Change {
  std::string name;                   // the file replaced
  std::string newBytes;               // what the file holds once replaced
  std::vector<std::string> settings;  // the fault library's, beside FAULT_AT
  bool inPlace;                       // the file changed in place, which may stop the run
};

// new.PRN, written beside `name`, renamed over it.
Change renamed(const std::string& name, const std::string& newBytes) {
  return {name,
          newBytes,
          {"FAULT_KIND=rename", "FAULT_RENAME_FROM=new.PRN", "FAULT_RENAME_TO=" + name},
          false};
}

// `name` truncated and written anew with the bytes of new.PRN.
Change overwritten(const std::string& name, const std::string& newBytes) {
  return {name,
          newBytes,
          {"FAULT_KIND=overwrite", "FAULT_OVERWRITE=" + name, "FAULT_OVERWRITE_FROM=new.PRN"},
          true};
}

// `name`, of the bytes `oldBytes`, cut to `size` bytes.
Change cut(const std::string& name, const std::string& oldBytes, std::size_t size) {
  return {name,
          oldBytes.substr(0, size),
          {"FAULT_KIND=overwrite", "FAULT_OVERWRITE=" + name, "FAULT_CUT=" + std::to_string(size)},
          true};
}

// What a run left: its console and its report, if any.
struct Outcome {
  std::string out;
  std::optional<std::string> report;
};

class ReplacedFileTest : public RunTest {
 protected:
  void SetUp() override {
    if (kOnWindows) GTEST_SKIP() << "the changes are planted with LD_PRELOAD, on Linux only";
#ifdef STOCKSCREEN_SANITIZED
    GTEST_SKIP() << "runs of a large exchange, too slow under the sanitizers";
#endif
    oldList = largeStockList(kStocks);
    old1997 = largeQuoteFile("1997", kStocks);
    old1998 = largeQuoteFile("1998", kStocks);
  }

  void writeOld() {
    for (const char* name : {"AANDELEN.LST", "1997.PRN", "1998.PRN"}) writeOldVersionOf(name);
    std::remove(dir.file(kLargeTarget).c_str());
  }

  // The old version of `name`, written well before the run, as a download of the day before
  // would be: a file written anew in place during the run has another modification time,
  // whatever its size.
  void writeOldVersionOf(const std::string& name) {
    write(name, oldBytesOf(name));
    std::filesystem::last_write_time(
        dir.file(name), std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  }

  const std::string& oldBytesOf(const std::string& name) {
    return name == "1997.PRN" ? old1997 : name == "1998.PRN" ? old1998 : oldList;
  }

  std::optional<std::string> reportOf(const std::string& name) {
    if (!exists(name)) return std::nullopt;
    return read(name);
  }

  // How many reads the run of `args` makes on the old files.
  unsigned long readsOf(const std::vector<std::string>& args) {
    ReachableFaults reads({"FAULT_KIND=rename"});
    run(args, reads.counting());
    return reads.reached();
  }

  // The run of `args` on the old files, with the change of `changing` (its read of
  // ReachableFaults(change.settings)). Only the file changed is written again, and new.PRN
  // where the change takes it away.
  RunResult runChanged(const std::vector<std::string>& args, const Change& change,
                       const RunOptions& changing) {
    writeOldVersionOf(change.name);
    std::remove(dir.file(kLargeTarget).c_str());
    if (!change.inPlace || !exists("new.PRN")) write("new.PRN", change.newBytes);
    return run(args, changing);
  }

  // The outcome of the run of `args` on the old files, with `name` holding `bytes` first.
  Outcome runWith(const std::vector<std::string>& args, const std::string& name,
                  const std::string& bytes, const std::string& report) {
    writeOld();
    write(name, bytes);
    Outcome outcome{run(args).out, reportOf(report)};
    std::remove(dir.file(report).c_str());
    return outcome;
  }

  // True when `out` is the console of either of `versions` up to a reading of `name`, then
  // the read error: the run noticed the file changing under that reading.
  static bool stoppedReading(const std::string& out, const std::string& name,
                             const Outcome (&versions)[2]) {
    const std::string error = console("Error: cannot read file " + name + "\n");
    if (out.size() <= error.size() || out.compare(out.size() - error.size(), error.size(), error)) {
      return false;
    }
    const std::string before = out.substr(0, out.size() - error.size());
    for (const Outcome& version : versions) {
      if (version.out.compare(0, before.size(), before) == 0) return true;
    }
    return false;
  }

  // Makes `change` at reads spread over the whole run (at every read with `everyRead`), and
  // checks that each run reports one version, or, for a file changed in place, may stop with
  // the read error and no report; and that the new version was reported, the change made.
  void changeDuringRuns(const Change& change, bool everyRead) {
    const Outcome versions[2] = {
        runWith({kLargeTarget}, change.name, oldBytesOf(change.name), kLargeTarget),
        runWith({kLargeTarget}, change.name, change.newBytes, kLargeTarget)};
    ASSERT_TRUE(versions[0].report != versions[1].report) << "the versions give the same report";

    writeOld();
    std::remove(dir.file("new.PRN").c_str());
    unsigned long reads = readsOf({kLargeTarget});
    ASSERT_GT(reads, 100u);
    // At every read, or at each near the start and the end of the run and every seventh between.
    bool reportedNew = false;
    ReachableFaults(change.settings)
        .failEach(
            reads + 1,
            [&](unsigned long at, const RunOptions& changing) {
              RunResult result = runChanged({kLargeTarget}, change, changing);
              std::optional<std::string> report = reportOf(kLargeTarget);
              std::string what = change.name + " replaced at read " + std::to_string(at);
              if (change.inPlace && !report && stoppedReading(result.out, change.name, versions)) {
                return;
              }
              if (report == versions[0].report) {
                EXPECT_EQ(result.out, versions[0].out) << what;
              } else {
                EXPECT_EQ(report, versions[1].report) << what << ": a report of neither version";
                EXPECT_EQ(result.out, versions[1].out) << what;
                reportedNew = true;
              }
            },
            [&](unsigned long at) { return nextRead(at, reads, everyRead, 7); });
    if (::testing::Test::HasFailure()) return;
    EXPECT_TRUE(reportedNew) << change.name << ": the change made no new version";
  }

  // Makes `change` at reads spread over a range of the last days of 1998 (at every read with
  // `everyRead`), the quote files read once for all of them: each day's report and console are
  // those of one version, the days of the old version first; or, for a file changed in place,
  // a day may stop with the read error and no report, after which no day is of the old
  // version. The follow-up file is named after the first and last day that wrote its report.
  // A day of the new version was reported: the change was made.
  void changeDuringRange(const Change& change, bool everyRead) {
    const std::vector<std::string> days = {"19981224", "19981225", "19981226", "19981227",
                                           "19981228", "19981229", "19981230"};
    auto removeOutputs = [&] {
      for (const std::string& day : days) std::remove(dir.file(day).c_str());
      for (const std::string& first : days) {
        for (const std::string& last : days) {
          std::remove(dir.file(first + "-" + last + ".csv").c_str());
        }
      }
    };
    // Each day alone on either version: its console and report.
    std::vector<Outcome> alone[2];
    for (int version = 0; version < 2; ++version) {
      for (const std::string& day : days) {
        removeOutputs();
        alone[version].push_back(runWith(
            {day}, change.name, version == 0 ? oldBytesOf(change.name) : change.newBytes, day));
      }
    }
    const std::vector<std::string> range = {"--from", days.front(), days.back()};
    writeOld();
    std::remove(dir.file("new.PRN").c_str());
    removeOutputs();
    unsigned long reads = readsOf(range);
    ASSERT_GT(reads, 100u);
    bool reportedNew = false;  // a day of the new version
    ReachableFaults changes(change.settings);
    auto checkChangeAt = [&](unsigned long at, const RunOptions& changing) {
      removeOutputs();
      RunResult result = runChanged(range, change, changing);
      std::string what = change.name + " replaced at read " + std::to_string(at) + " of the range";
      auto [rest, summary] = splitRangeSummary(result.out);
      std::vector<std::pair<std::string, std::string>> dayOuts;
      int version = 0;
      std::string first, last;  // the days that wrote their reports
      for (std::size_t d = 0; d < days.size(); ++d) {
        std::optional<std::string> report = reportOf(days[d]);
        const Outcome versions[2] = {alone[0][d], alone[1][d]};
        std::string dayOut;
        if (version == 0 && report == versions[0].report &&
            rest.compare(0, versions[0].out.size(), versions[0].out) == 0) {
          dayOut = versions[0].out;
        } else if (report == versions[1].report &&
                   rest.compare(0, versions[1].out.size(), versions[1].out) == 0) {
          version = 1;
          dayOut = versions[1].out;
        } else if (change.inPlace && !report) {
          // Up to the read error, the day's console is that of either version.
          const std::string error = console("Error: cannot read file " + change.name + "\n");
          std::size_t stop = rest.find(error);
          if (stop != std::string::npos) dayOut = rest.substr(0, stop + error.size());
          version = 1;
          EXPECT_TRUE(stop != std::string::npos && stoppedReading(dayOut, change.name, versions))
              << what << ", day " << days[d] << ": neither version's console";
        } else {
          ADD_FAILURE() << what << ", day " << days[d] << ": a report of neither version"
                        << (version == 1 ? " after a day of the new one" : "");
        }
        if (::testing::Test::HasFailure()) return;
        if (report) {
          if (first.empty()) first = days[d];
          last = days[d];
        }
        if (version == 1 && dayOut == versions[1].out) reportedNew = true;
        rest.erase(0, dayOut.size());
        dayOuts.emplace_back(days[d], dayOut);
      }
      std::string followup =
          first.empty() ? "" : console("File " + first + "-" + last + ".csv is being created\n");
      EXPECT_EQ(rest, followup) << what;
      EXPECT_EQ(summary, rangeSummaryOf(days.front(), days.back(), dayOuts)) << what;
    };
    changes.failEach(reads + 1, checkChangeAt,
                     [&](unsigned long at) { return nextRead(at, reads, everyRead, 11); });
    if (::testing::Test::HasFailure()) return;
    EXPECT_TRUE(reportedNew) << change.name << ": the change made no new version";
  }

  std::string oldList, old1997, old1998;
};

// The new versions hold the same days and stocks with other prices, in shorter lines, so that
// a reading of the new file at an offset found in the old one would miss lines or cut them.
TEST_F(ReplacedFileTest, TheReferenceYearReplacedGivesTheReportOfOneVersion) {
  changeDuringRuns(renamed("1997.PRN", largeQuoteFile("1997", kStocks, true)), false);
}

TEST_F(ReplacedFileTest, TheTargetYearReplacedGivesTheReportOfOneVersion) {
  changeDuringRuns(renamed("1998.PRN", largeQuoteFile("1998", kStocks, true)), false);
}

TEST_F(ReplacedFileTest, AFileReplacedDuringARangeGivesEachDayTheReportOfOneVersion) {
  changeDuringRange(renamed("1997.PRN", largeQuoteFile("1997", kStocks, true)), false);
  changeDuringRange(renamed("1998.PRN", largeQuoteFile("1998", kStocks, true)), false);
}

// Overwritten in place at every read: written anew with the new version, or cut, the previous
// year's file half way, before the reference trading day (so that its day found in the whole
// file would have no quotes in the cut one), the target year's within the target day's lines.
TEST_F(ReplacedFileTest, TheReferenceYearOverwrittenInPlaceGivesTheReportOfOneVersion) {
  changeDuringRuns(overwritten("1997.PRN", largeQuoteFile("1997", kStocks, true)), true);
  changeDuringRuns(cut("1997.PRN", old1997, old1997.size() / 2), true);
}

TEST_F(ReplacedFileTest, TheTargetYearOverwrittenInPlaceGivesTheReportOfOneVersion) {
  changeDuringRuns(overwritten("1998.PRN", largeQuoteFile("1998", kStocks, true)), true);
  changeDuringRuns(cut("1998.PRN", old1998, old1998.size() - 20000), true);
}

// A stock list long enough to be read ahead: lines too short to be entries first, then the
// stocks, across the end of the first read block.
std::string paddedStockList() {
  std::string list;
  while (list.size() < 240'000) list += "not an entry\n";
  return list + largeStockList(kStocks);
}

// The same list naming its stocks otherwise, in names of the same size, so that only its
// modification time tells the new version from the old.
std::string renamedStocks(std::string list) {
  for (std::size_t at = 0; (at = list.find("Stock ", at)) != std::string::npos;) {
    list.replace(at, 6, "Share ");
  }
  return list;
}

TEST_F(ReplacedFileTest, TheStockListOverwrittenInPlaceGivesTheReportOfOneVersion) {
  oldList = paddedStockList();
  changeDuringRuns(overwritten("AANDELEN.LST", renamedStocks(oldList)), true);
}

// The quote file `quotes` with lines that are no quotes after its header, so that the lines of
// the day whose index line is `dayLine` lie across the end of a read of 256 KiB.
std::string dayAcrossReads(const std::string& quotes, const std::string& dayLine) {
  constexpr std::size_t kRead = std::size_t{256} * 1024;
  std::size_t middle = quotes.rfind(dayLine) + 20000;
  std::string padding;
  while ((middle + padding.size()) % kRead > 100) padding += "padding\n";
  return kHeader + padding + quotes.substr(kHeader.size());
}

// The same file with other prices in texts of the same length, so that only its modification
// time tells the new version from the old.
std::string otherPricesOfTheSameSize(std::string quotes) {
  for (std::size_t at = 0; (at = quotes.find(".50,", at)) != std::string::npos; at += 4) {
    quotes.replace(at, 4, ".75,");
  }
  return quotes;
}

// On one processor, where the run reads every file alone on its own thread, the target year
// and the stock list written anew in place at their size, each at every read: where the
// target day's lines or the stocks lie across two reads, a reading that went on in the new
// version would join both.
TEST_F(ReplacedFileTest, AFileOverwrittenInPlaceOnOneProcessorGivesTheReportOfOneVersion) {
  OneProcessor one;
  old1998 = dayAcrossReads(old1998, "AEX,I," + kLargeTarget);
  changeDuringRuns(overwritten("1998.PRN", otherPricesOfTheSameSize(old1998)), true);
  oldList = paddedStockList();
  changeDuringRuns(overwritten("AANDELEN.LST", renamedStocks(oldList)), true);
}

TEST_F(ReplacedFileTest, TheTargetYearOverwrittenInPlaceDuringARangeGivesEachDayOneVersion) {
  changeDuringRange(overwritten("1998.PRN", largeQuoteFile("1998", kStocks, true)), true);
}

TEST_F(ReplacedFileTest, TheReferenceYearCutDuringARangeGivesEachDayOneVersion) {
  changeDuringRange(cut("1997.PRN", old1997, old1997.size() / 2), true);
}

TEST_F(ReplacedFileTest, TheStockListOverwrittenInPlaceDuringARangeGivesEachDayOneVersion) {
  oldList = paddedStockList();
  changeDuringRange(overwritten("AANDELEN.LST", renamedStocks(oldList)), true);
}

}  // namespace
}  // namespace stockscreen::testing
