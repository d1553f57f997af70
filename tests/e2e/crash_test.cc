// A report that appears whole or not at all: runs killed at every write, flush, link and
// delete they reach, runs under a file-size limit, and runs started with standard descriptors
// closed. Each leaves the inputs as they were and no entry but the inputs and the report.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <iostream>

#include "e2e/exchange.h"
#include "e2e/run_binary.h"

namespace stockscreen::testing {
namespace {

const std::string kTarget = "19980325", kReference = "19970317";

class CrashTest : public RunTest {
 protected:
  // An exchange whose report takes more than one write: `stocks` stocks in two groups.
  void SetUp() override {
    std::string list, reference = kHeader + indexLine(kReference),
                      target = kHeader + indexLine(kTarget);
    for (int i = 0; i < kStocks; ++i) {
      std::string code = "S" + std::to_string(i);
      list += listLine(code, "Stock " + std::to_string(i), 'A', i % 2 ? 'B' : 'C');
      reference += quoteLine(code, kReference, std::to_string(10 + i % 7) + ".00");
      target += quoteLine(code, kTarget, std::to_string(11 + i % 5) + ".25");
    }
    inputs = {{"AANDELEN.LST", list}, {"1997.PRN", reference}, {"1998.PRN", target}};
    writeInputs();
  }

  void writeInputs() {
    for (const auto& [name, bytes] : inputs) write(name, bytes);
    // A fresh file: a temporary that a killed run left may still be a link to the report.
    std::remove(dir.file(kTarget).c_str());
    write(kTarget, kOldReport);
  }

  // The run's whole console text, and the report it writes.
  void runNormally() {
    writeInputs();
    normalOut = run({kTarget}).out;
    normalReport = read(kTarget);
    ASSERT_GT(normalReport.size(), 64u * 1024u);
  }

  // The inputs unchanged, and beside them nothing but the report's name holding `allowed`, and
  // when `killedWithoutUnnamedFiles`, the temporary file of the report, holding its beginning:
  // nothing removes that file after a kill.
  void expectOnlyInputsAnd(const std::vector<std::string>& allowed,
                           bool killedWithoutUnnamedFiles = false) {
    std::map<std::string, std::string> left = files();
    for (const auto& [name, bytes] : inputs) {
      EXPECT_EQ(left[name], bytes) << name;
      left.erase(name);
    }
    if (left.contains(kTarget)) {
      EXPECT_TRUE(std::find(allowed.begin(), allowed.end(), left[kTarget]) != allowed.end())
          << "a report of " << left[kTarget].size() << " bytes";
      left.erase(kTarget);
    }
    for (const auto& [name, bytes] : left) {
      if (killedWithoutUnnamedFiles && isTemporaryName(name, kTarget)) {
        EXPECT_EQ(normalReport.compare(0, bytes.size(), bytes), 0) << name;
        continue;
      }
      ADD_FAILURE() << "left behind: " << name;
    }
  }

  static constexpr int kStocks = 2000;
  static constexpr const char* kOldReport = "old report\r\n";
  std::map<std::string, std::string> inputs;
  std::string normalOut, normalReport;
};

TEST_F(CrashTest, AKillAtAnyPointLeavesNoReportTheOldOneOrTheCompleteOne) {
  if (kOnWindows) GTEST_SKIP() << "the kills are injected with LD_PRELOAD, on Linux only";
  ReachableFaults kills({"FAULT_KIND=kill"});
  runNormally();
  writeInputs();
  ASSERT_EQ(runStockscreen(dir.path(), {kTarget}, kills.counting()).exitStatus, 0);
  unsigned long reached = kills.reached();
  std::cout << "[ kill     ] " << reached << " kill points\n";
  ASSERT_GE(reached, 6u);  // console writes, the old report's deletion, report writes, flushes
  kills.failEach(reached, [&](unsigned long at, const RunOptions& killing) {
    SCOPED_TRACE("killed at call " + std::to_string(at));
    writeInputs();
    RunResult result = runStockscreen(dir.path(), {kTarget}, killing);
#ifndef _WIN32
    EXPECT_EQ(result.signal, SIGKILL);
#endif
    expectOnlyInputsAnd({kOldReport, normalReport}, unnamedFilesRefused());
  });
}

TEST_F(CrashTest, AFileSizeLimitIsAWriteError) {
  if (kOnWindows) GTEST_SKIP() << "a file-size limit (RLIMIT_FSIZE) needs POSIX";
  runNormally();
  writeInputs();
  RunOptions limited;
  limited.fileSizeLimit = 32L * 1024;  // the console text fits, the report does not
  std::string created = console("Already existing file " + kTarget + " will be deleted.\n\nFile " +
                                kTarget + " is being created\n");
  std::size_t upToReport = normalOut.find(created) + created.size();
  EXPECT_EQ(run({kTarget}, limited).out, normalOut.substr(0, upToReport) +
                                             console("Error: cannot write file " + kTarget + "\n"));
  expectOnlyInputsAnd({});
}

TEST_F(CrashTest, ClosedStandardDescriptorsTakeNoFileOfTheRun) {
  runNormally();
  // The Windows runner can start the binary without standard output only.
  const std::vector<std::vector<int>> cases =
      kOnWindows ? std::vector<std::vector<int>>{{1}}
                 : std::vector<std::vector<int>>{{0}, {1}, {2}, {0, 1, 2}};
  for (const std::vector<int>& closed : cases) {
    SCOPED_TRACE("closed: " + std::to_string(closed.size()) + " from " + std::to_string(closed[0]));
    writeInputs();
    RunOptions options;
    options.closedDescriptors = closed;
    RunResult result = runStockscreen(dir.path(), {kTarget}, options);
    EXPECT_EQ(result.exitStatus, 0);
    bool stdoutClosed = std::find(closed.begin(), closed.end(), 1) != closed.end();
    EXPECT_EQ(result.out, stdoutClosed ? "" : normalOut);
    EXPECT_EQ(result.err, "");
    expectOnlyInputsAnd({normalReport});
    EXPECT_EQ(read(kTarget), normalReport);
  }
}

// What a library writes to standard error never lands in the report, even when the run starts
// with that descriptor closed. The library's message comes while the report is open, at its
// flush.
TEST_F(CrashTest, AMessageToAClosedStandardErrorStaysOutOfTheReport) {
  if (kOnWindows) GTEST_SKIP() << "the message is written with LD_PRELOAD, on Linux only";
  runNormally();
  for (const std::vector<int>& closed : std::vector<std::vector<int>>{{2}, {0, 2}, {0, 1, 2}}) {
    SCOPED_TRACE("closed: " + std::to_string(closed.size()) + " from " + std::to_string(closed[0]));
    writeInputs();
    RunOptions options;
    options.closedDescriptors = closed;
    options.environment = faultLibraryEnvironment({"FAULT_MESSAGE=library warning"});
    RunResult result = runStockscreen(dir.path(), {kTarget}, options);
    EXPECT_EQ(result.exitStatus, 0);
    bool stdoutClosed = std::find(closed.begin(), closed.end(), 1) != closed.end();
    EXPECT_EQ(result.out, stdoutClosed ? "" : normalOut);
    expectOnlyInputsAnd({normalReport});
  }
}

}  // namespace
}  // namespace stockscreen::testing
