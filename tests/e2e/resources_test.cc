// Runs short of resources on an exchange large enough for the readings ahead and in segments
// on further threads: thread starts followed by an allocation that fails, and limits of the
// address space. Every run ends normally with nothing on standard error, and shows either the
// complete report or, for memory that ran out, the memory message and no report. Under a limit
// of open files, even of four, the run is the same as without one. A range of days of many
// stocks under a limit of the data size alone, and ranges against the loop of their days alone
// under the same limits of the address space or the data size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "console_messages.h"
#include "e2e/exchange.h"
#include "e2e/large_exchange.h"
#include "e2e/one_processor.h"
#include "e2e/run_binary.h"

namespace stockscreen::testing {
namespace {

const std::string kTarget = kLargeTarget;

class ResourcesTest : public RunTest {
 protected:
  static constexpr int kStocks = 900;  // quote files of some 14 MB each

  void SetUp() override {
    if (kOnWindows) GTEST_SKIP() << "resource limits and LD_PRELOAD need POSIX";
    std::string list;
    for (int i = 0; i < kStocks; ++i) {
      list +=
          listLine("S" + std::to_string(i), "Stock " + std::to_string(i), 'A', i % 2 ? 'B' : 'C');
    }
    write("AANDELEN.LST", list);
    write("1997.PRN", largeQuoteFile("1997", kStocks));
    write("1998.PRN", largeQuoteFile("1998", kStocks));
    normal = run({kTarget});
    ASSERT_TRUE(exists(kTarget));
    normalReport = read(kTarget);
    remove();
  }

  void remove() { std::remove(dir.file(kTarget).c_str()); }

  // The run ended normally, printed nothing on standard error, and either completed exactly as
  // the run without limits or stopped with a memory message after part of its console and left
  // no report.
  void expectCompleteOrOutOfMemory(const RunResult& result, const std::string& what) {
    EXPECT_EQ(result.exitStatus, 0) << what << " signal " << result.signal;
    EXPECT_EQ(result.err, "") << what;
    if (result.out == normal.out) {
      EXPECT_EQ(read(kTarget), normalReport) << what;
    } else {
      std::string out = result.out;
      std::size_t lastLine = out.rfind('\n', out.size() < 2 ? 0 : out.size() - 2);
      std::string last = out.substr(lastLine == std::string::npos ? 0 : lastLine + 1);
      EXPECT_TRUE(last == console("Error: cannot allocate enough memory\n") ||
                  last == console("Error: cannot alocate enough memory\n"))
          << what << ": " << out;
      EXPECT_EQ(normal.out.compare(0, out.size() - last.size(), out, 0, out.size() - last.size()),
                0)
          << what << ": " << out;
      EXPECT_FALSE(exists(kTarget)) << what;
    }
    remove();
  }

  RunResult normal;
  std::string normalReport;
};

TEST_F(ResourcesTest, AnAllocationThatFailsAfterAThreadStartIsNoCrash) {
#ifdef STOCKSCREEN_SANITIZED
  GTEST_SKIP() << "the sanitizer's allocator cannot be interposed";
#endif
  ReachableFaults threadStarts({"FAULT_KIND=thread-memory"});
  run({kTarget}, threadStarts.counting());
  remove();
  unsigned long starts = threadStarts.reached();
  if (starts == 0) GTEST_SKIP() << "this build reads on no further threads";
  threadStarts.failEach(starts, [&](unsigned long at, const RunOptions& failing) {
    for (int repeat = 0; repeat < 3; ++repeat) {
      expectCompleteOrOutOfMemory(runStockscreen(dir.path(), {kTarget}, failing),
                                  "after thread start " + std::to_string(at));
    }
  });
}

// From 32 MB of address space on, every run is complete, threads or not.
TEST_F(ResourcesTest, AnAddressSpaceLimitIsNoCrash) {
#if defined(STOCKSCREEN_SANITIZED) || defined(STOCKSCREEN_EMULATOR)
  GTEST_SKIP() << "the sanitizer or the emulator needs an address space of its own";
#endif
  for (long megabytes : {20, 24, 28, 32, 36, 40, 48, 56, 64, 96, 128, 171, 200}) {
    RunOptions limited;
    limited.addressSpaceLimit = megabytes << 20;
    for (int repeat = 0; repeat < 4; ++repeat) {
      std::string what = std::to_string(megabytes) + " MB";
      RunResult result = runStockscreen(dir.path(), {kTarget}, limited);
      if (megabytes >= 32) {
        EXPECT_EQ(result.out, normal.out) << what;
      }
      expectCompleteOrOutOfMemory(result, what);
    }
  }
}

// Under any limit of the address space no run ends with a signal, and where the run on one
// processor completes, every run with threads completes with the same console and files, with
// and without the files beside the report.
TEST_F(ResourcesTest, UnderAnAddressSpaceLimitThreadsChangeNothing) {
#if defined(STOCKSCREEN_SANITIZED) || defined(STOCKSCREEN_EMULATOR)
  GTEST_SKIP() << "the sanitizer or the emulator needs an address space of its own";
#endif
  const std::vector<std::string> extra = {kTarget + ".csv", kTarget + ".svg"};
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{kTarget}, std::vector<std::string>{"--csv", "--chart", kTarget}}) {
    auto outcome = [&](const RunResult& result) {
      std::string all = result.out + "\n" + (exists(kTarget) ? read(kTarget) : "-");
      for (const std::string& name : extra) all += "\n" + (exists(name) ? read(name) : "-");
      remove();
      for (const std::string& name : extra) std::remove(dir.file(name).c_str());
      return all;
    };
    const std::string complete = outcome(run(args));
    for (long megabytes = 12; megabytes <= 40; megabytes += 2) {
      RunOptions limited;
      limited.addressSpaceLimit = megabytes << 20;
      std::string what = std::to_string(megabytes) + " MB, " + args[0];
      for (int repeat = 0; repeat < 4; ++repeat) {
        std::string alone;
        {
          OneProcessor oneProcessor;
          RunResult result = runStockscreen(dir.path(), args, limited);
          EXPECT_EQ(result.signal, 0) << what << ", one processor";
          alone = outcome(result);
        }
        RunResult result = runStockscreen(dir.path(), args, limited);
        EXPECT_EQ(result.signal, 0) << what;
        std::string threaded = outcome(result);
        if (alone == complete) {
          EXPECT_TRUE(threaded == complete) << what << ": " << result.out;
        }
      }
      if (HasFailure()) return;
    }
  }
}

// A range of the last seven trading days of 1998 on an exchange of 10,000 stocks, under a limit
// of the data size alone (ulimit -d): memory is limited as under a limit of the address space,
// so the range screens each day in its turn and memory freed is given back at once; from 10 MB
// on it completes every day as without a limit, and from just above what a day alone needs it
// completes every day, its follow-up giving up first.
using RangeResourcesTest = RunTest;

TEST_F(RangeResourcesTest, UnderADataSizeLimitARangeCompletesEveryDay) {
  if (kOnWindows) GTEST_SKIP() << "resource limits need POSIX";
#if defined(STOCKSCREEN_SANITIZED) || defined(STOCKSCREEN_EMULATOR)
  GTEST_SKIP() << "the sanitizer or the emulator needs memory of its own";
#endif
  constexpr int kStocks = 10000;
  std::vector<std::string> days = tradingDaysOf("1998");
  days.erase(days.begin(), days.end() - 7);
  write("AANDELEN.LST", largeStockList(kStocks));
  write("1997.PRN", quoteFileOfDays({"19971216"}, kStocks));
  write("1998.PRN", quoteFileOfDays(days, kStocks));
  const std::vector<std::string> args = {"--from", days.front(), days.back()};
  std::vector<std::string> outputs = days;
  outputs.push_back(days.front() + "-" + days.back() + ".csv");
  // The files the range wrote, removed once read.
  auto written = [&] {
    std::string all;
    for (const std::string& name : outputs) {
      all += name + ":\n" + (exists(name) ? read(name) : "-") + "\n";
      std::remove(dir.file(name).c_str());
    }
    return all;
  };
  const RunResult complete = run(args);
  ASSERT_TRUE(exists(outputs.back()));
  const std::string completeFiles = written();
  for (long megabytes : {10, 11, 12, 16}) {
    RunOptions limited;
    limited.dataSizeLimit = megabytes << 20;
    for (int repeat = 0; repeat < 3; ++repeat) {
      RunResult result = run(args, limited);
      EXPECT_EQ(result.out, complete.out) << megabytes << " MB";
      EXPECT_TRUE(written() == completeFiles) << megabytes << " MB";
    }
    if (HasFailure()) return;
  }
  // Just above what a day alone needs (7.6 MB here), what only the range holds gives up first:
  // every day is written as without a limit, and the follow-up file, where it could not be kept,
  // fails with its message.
  const std::string cannotWrite = console("Error: cannot write file " + outputs.back() + "\n");
  std::string withoutFollowup = completeFiles;
  const std::size_t followupAt = withoutFollowup.find(outputs.back() + ":\n");
  withoutFollowup.erase(followupAt);
  withoutFollowup += outputs.back() + ":\n-\n";
  for (unsigned processors : {1u, 0u}) {
    RunOptions limited;
    limited.dataSizeLimit = 8 << 20;
    limited.processors = processors;
    RunResult result = run(args, limited);
    if (result.out == complete.out) {
      EXPECT_TRUE(written() == completeFiles) << processors;
    } else {
      const auto [days, summary] = splitRangeSummary(complete.out);
      EXPECT_EQ(result.out, days + cannotWrite + summary) << processors;
      EXPECT_TRUE(written() == withoutFollowup) << processors;
    }
  }
}

// A range of seven days of 6,000 stocks against the loop of its days alone in a folder of its
// own, under the same limit of the address space or of the data size: from where the range
// completes only its first day, through the least at which a day alone completes (some 12 MB of
// address space, some 6.4 MB of data; the range's days need less, by a margin that shrinks as
// the stocks grow), to well above it; plain and with --csv --chart, on one processor and on
// all. Each day that the loop completes, the range completes too, with that day's console lines
// and files; any other report it writes is the day's report without a limit; its console is its
// days' in turn, then the follow-up file's lines; and a second try of a limit ends the same way.
class RangeUnderLimitsTest : public RunTest {
 protected:
  static constexpr int kStocks = 6000;

  void SetUp() override {
    if (kOnWindows) GTEST_SKIP() << "resource limits need POSIX";
#if defined(STOCKSCREEN_SANITIZED) || defined(STOCKSCREEN_EMULATOR)
    GTEST_SKIP() << "the sanitizer or the emulator needs memory of its own";
#endif
    days = tradingDaysOf("1998");
    days.erase(days.begin(), days.end() - 7);
    inputs = {{"AANDELEN.LST", largeStockList(kStocks)},
              {"1997.PRN", quoteFileOfDays({"19971216"}, kStocks)},
              {"1998.PRN", quoteFileOfDays(days, kStocks)}};
    for (const auto& [name, bytes] : inputs) {
      write(name, bytes);
      writeFile(loopDir.file(name), bytes);
    }
  }

  // The days run alone one after the other in the loop's folder: each day's console, and the
  // files of them all.
  struct Loop {
    std::vector<std::string> consoles;
    std::map<std::string, std::string> files;
  };

  Loop runLoop(const std::vector<std::string>& options, const RunOptions& limited) {
    Loop loop;
    for (const std::string& day : days) {
      std::vector<std::string> args = options;
      args.push_back(day);
      RunResult alone = runStockscreen(loopDir.path(), args, limited);
      EXPECT_EQ(alone.exitStatus, 0) << day << " alone, signal " << alone.signal;
      EXPECT_EQ(alone.err, "") << day << " alone";
      loop.consoles.push_back(alone.out);
    }
    loop.files = takeOutputs(loopDir);
    return loop;
  }

  // Runs the range under `limited` and holds what it did against `loop`, the days alone under
  // the same limit, and `whole`, the days alone without one. Returns its console and files.
  std::string expectRangeAsLoop(const std::vector<std::string>& options, const RunOptions& limited,
                                const Loop& loop, const Loop& whole) {
    std::vector<std::string> args = options;
    args.insert(args.end(), {"--from", days.front(), days.back()});
    std::string whole_out = run(args, limited).out;
    const auto [out, summary] = splitRangeSummary(whole_out);
    const std::map<std::string, std::string> files = takeOutputs(dir);
    const std::string followupLines = expectFollowupFile(files, whole, options);
    if (out.size() < followupLines.size() ||
        out.compare(out.size() - followupLines.size(), std::string::npos, followupLines) != 0) {
      ADD_FAILURE() << "not the follow-up file's lines at the end:\n" << whole_out;
      return whole_out;
    }
    const std::vector<std::string> consoles =
        consolesOfDays(out.substr(0, out.size() - followupLines.size()));
    std::string expected;  // the range's console, with the loop's day for each day it completed
    std::vector<std::pair<std::string, std::string>> dayOuts;
    for (std::size_t k = 0; k < days.size(); ++k) {
      bool completedAlone = loop.files.count(days[k]) == 1;
      dayOuts.emplace_back(days[k],
                           completedAlone || k >= consoles.size() ? loop.consoles[k] : consoles[k]);
      expected += dayOuts.back().second;
      for (const char* extension : {"", ".csv", ".svg"}) {
        const std::string name = days[k] + extension;
        if (completedAlone) {
          EXPECT_TRUE(fileOf(files, name) == fileOf(loop.files, name)) << name;
        } else if (files.count(name) == 1) {
          EXPECT_TRUE(fileOf(files, name) == fileOf(whole.files, name)) << name;
        }
      }
    }
    EXPECT_EQ(out, expected + followupLines);
    EXPECT_EQ(summary, rangeSummaryOf(days.front(), days.back(), dayOuts));
    std::string outcome = whole_out;
    for (const auto& [name, bytes] : files) outcome += "\n" + name + ":\n" + bytes;
    return outcome;
  }

  // The follow-up file's lines after the range's days: announced when a day wrote its report,
  // named after the first and the last that did, its error when it is not there. It is the
  // whole range's file when every day wrote its report. With --chart the range's chart follows
  // it the same way, whole when it is there. Every file the range wrote is a day's or those.
  std::string expectFollowupFile(const std::map<std::string, std::string>& files, const Loop& whole,
                                 const std::vector<std::string>& options) {
    std::vector<std::string> reported;
    for (const std::string& day : days) {
      if (files.count(day) == 1) reported.push_back(day);
    }
    std::string name = reported.empty() ? "" : reported.front() + "-" + reported.back() + ".csv";
    bool chart = std::find(options.begin(), options.end(), "--chart") != options.end();
    std::string chartName = chart && !reported.empty() ? name.substr(0, 17) + ".svg" : "";
    for (const auto& file : files) {
      std::string day = file.first.substr(0, 8);
      EXPECT_TRUE(file.first == name || file.first == chartName ||
                  (std::find(days.begin(), days.end(), day) != days.end() &&
                   whole.files.count(file.first) == 1))
          << "an unknown file " << file.first;
    }
    if (reported.empty()) return "";
    std::string lines = console("File " + name + " is being created\n");
    if (!files.contains(name)) {
      lines += console("Error: cannot write file " + name + "\n");
    } else {
      EXPECT_TRUE(reported != days || files.at(name) == wholeFollowup) << name;
    }
    if (!chart) return lines;
    lines += console("File " + chartName + " is being created\n");
    if (!files.contains(chartName)) {
      return lines + console("Error: cannot write file " + chartName + "\n");
    }
    const std::string& svg = files.at(chartName);
    EXPECT_TRUE(svg.size() > 7 && svg.compare(svg.size() - 7, 7, "</svg>\n") == 0) << chartName;
    return lines;
  }

  // The files a run wrote in `folder`, by name, removed once read (in one read each: the
  // reports, CSV files and charts of 6,000 stocks take some 14 MB a run).
  std::map<std::string, std::string> takeOutputs(const TempDir& folder) {
    std::map<std::string, std::string> outputs;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      std::string name = entry.path().filename().string();
      if (inputs.contains(name)) continue;
      std::string& bytes = outputs[name];
      bytes.resize(static_cast<std::size_t>(entry.file_size()));
      std::ifstream(entry.path(), std::ios::binary)
          .read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    for (const auto& output : outputs) std::remove(folder.file(output.first).c_str());
    return outputs;
  }

  static std::string fileOf(const std::map<std::string, std::string>& files,
                            const std::string& name) {
    auto file = files.find(name);
    return file == files.end() ? "(none)" : file->second;
  }

  // The console of a range cut into its days: a day's lines start with its search of the
  // reference day, and end with the memory message of its dates' phases, which may stop it
  // before that search.
  static std::vector<std::string> consolesOfDays(const std::string& out) {
    const std::string stop = "Error: cannot allocate enough memory\r\n";
    std::vector<std::string> consoles;
    bool open = false;  // the last of `consoles` takes further lines
    for (std::size_t start = 0, end; (end = out.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
      std::string line = out.substr(start, end + 2 - start);
      if (!open || line.rfind("Searching ", 0) == 0) consoles.emplace_back();
      consoles.back() += line;
      open = line != stop;
    }
    return consoles;
  }

  std::vector<std::string> days;
  std::map<std::string, std::string> inputs;
  std::string wholeFollowup;  // the range's follow-up file without a limit
  TempDir loopDir;
};

TEST_F(RangeUnderLimitsTest, EachDayThatCompletesAloneCompletesInTheRangeTheSameWay) {
  const struct {
    const char* what;
    long RunOptions::*limit;
    std::vector<long> kilobytes;
  } sweeps[] = {
      {"address space", &RunOptions::addressSpaceLimit, {10752, 11776, 12544, 16384}},
      {"data size", &RunOptions::dataSizeLimit, {5120, 6144, 6656, 10240}},
  };
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, std::vector<std::string>{"--csv", "--chart"}}) {
    const Loop whole = runLoop(options, {});
    ASSERT_EQ(whole.files.count(days.back()), 1u);
    std::vector<std::string> args = options;
    args.insert(args.end(), {"--from", days.front(), days.back()});
    run(args);
    wholeFollowup = fileOf(takeOutputs(dir), days.front() + "-" + days.back() + ".csv");
    ASSERT_NE(wholeFollowup, "(none)");
    for (unsigned processors : {1u, 0u}) {
      for (const auto& sweep : sweeps) {
        for (long kilobytes : sweep.kilobytes) {
          SCOPED_TRACE(std::to_string(kilobytes) + " KiB of " + sweep.what + ", " +
                       (processors == 1 ? "one processor" : "all processors") +
                       (options.empty() ? "" : ", --csv --chart"));
          RunOptions limited;
          limited.processors = processors;
          limited.*sweep.limit = kilobytes << 10;
          const Loop loop = runLoop(options, limited);
          const std::string first = expectRangeAsLoop(options, limited, loop, whole);
          EXPECT_TRUE(expectRangeAsLoop(options, limited, loop, whole) == first)
              << "the second try ended otherwise";
          if (HasFailure()) return;
        }
      }
    }
  }
}

TEST_F(ResourcesTest, ALimitOfOpenFilesChangesNothing) {
#if defined(STOCKSCREEN_SANITIZED) || defined(STOCKSCREEN_EMULATOR)
  GTEST_SKIP() << "the sanitizer or the emulator needs descriptors of its own";
#endif
  for (long descriptors : {4, 5, 6, 7, 8, 9, 10, 12, 16, 64}) {
    RunOptions limited;
    limited.openFileLimit = descriptors;
    for (int repeat = 0; repeat < 3; ++repeat) {
      RunResult result = run({kTarget}, limited);
      EXPECT_EQ(result.out, normal.out) << descriptors << " descriptors";
      EXPECT_EQ(read(kTarget), normalReport) << descriptors << " descriptors";
      remove();
    }
  }
  // With the extra files, whose threads take descriptors of the budget too.
  const std::vector<std::string> args = {"--csv", "--chart", kTarget};
  const std::vector<std::string> extra = {kTarget + ".csv", kTarget + ".svg"};
  RunResult withFiles = run(args);
  std::vector<std::string> files;
  for (const std::string& name : extra) files.push_back(read(name));
  remove();
  for (long descriptors : {4, 5, 6, 7, 8, 10, 16}) {
    RunOptions limited;
    limited.openFileLimit = descriptors;
    for (const std::string& name : extra) std::remove(dir.file(name).c_str());
    RunResult result = run(args, limited);
    EXPECT_EQ(result.out, withFiles.out) << descriptors << " descriptors";
    EXPECT_EQ(read(kTarget), normalReport) << descriptors << " descriptors";
    for (std::size_t i = 0; i < extra.size(); ++i) {
      EXPECT_EQ(read(extra[i]), files[i]) << descriptors << " descriptors";
    }
    remove();
  }
}

// A read that fails, on whatever thread and in whatever reading (read or pread): a failure on
// a helper thread only leaves the file to the reading in its turn, so the run completes; one on
// the run's own thread stops it with the message of the file it read.
TEST_F(ResourcesTest, AFailedReadOnAnyThreadShowsOnlyWhenTheRunsOwnReadingFails) {
#ifdef STOCKSCREEN_SANITIZED
  GTEST_SKIP() << "runs of a large exchange, too slow under the sanitizers";
#endif
  ReachableFaults readFaults({"FAULT_KIND=read"});
  run({kTarget}, readFaults.counting());
  remove();
  unsigned long reads = readFaults.reached();
  ASSERT_GT(reads, 100u);
  auto checkFailedRead = [&](unsigned long at, const RunOptions& failing) {
    RunResult result = run({kTarget}, failing);
    std::string what = "read " + std::to_string(at) + " failed";
    if (result.out == normal.out) {
      EXPECT_EQ(read(kTarget), normalReport) << what;
    } else {
      bool named = false;
      for (const char* name : {"1997.PRN", "1998.PRN", "AANDELEN.LST"}) {
        std::string error = console(std::string("Error: cannot read file ") + name + "\n");
        if (result.out.size() < error.size() ||
            result.out.compare(result.out.size() - error.size(), error.size(), error) != 0) {
          continue;
        }
        named = true;
        std::size_t kept = result.out.size() - error.size();
        EXPECT_EQ(normal.out.compare(0, kept, result.out, 0, kept), 0) << what << result.out;
      }
      EXPECT_TRUE(named) << what << ": " << result.out;
      EXPECT_FALSE(exists(kTarget)) << what;
    }
    remove();
  };
  readFaults.failEach(reads, checkFailedRead,
                      [](unsigned long at) { return at + (at < 16 ? 1 : 5); });
}

}  // namespace
}  // namespace stockscreen::testing
