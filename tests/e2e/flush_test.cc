// The report's way to disk (POSIX only: the steps are observed and failed with the LD_PRELOAD
// library): it is flushed before it gets its name and its directory after; a failed flush is a
// write error, a directory flush that the file system does not support is none; and on a file
// system without unnamed files its temporary never takes a name from another entry and never
// stays behind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <sstream>

#include "e2e/exchange.h"
#include "e2e/run_binary.h"

namespace stockscreen::testing {
namespace {

const std::string kTarget = "19980325", kReference = "19970317";

class FlushTest : public RunTest {
 protected:
  void SetUp() override {
    if (kOnWindows) GTEST_SKIP() << "the steps are observed with LD_PRELOAD, on Linux only";
    inputs = exchangeFiles({{"ABN", "ABN AMRO", 'A', 'B', "10.00", "12.00"},
                            {"ING", "ING", 'A', 'B', "20.00", "21.00"}},
                           kReference, kTarget);
    for (const auto& [name, bytes] : inputs) write(name, bytes);
  }

  // A run with the library loaded and `extra` in its environment; `unnamed` false refuses
  // unnamed files to it.
  RunResult runObserved(bool unnamed, const std::vector<std::string>& extra = {}) {
    RunOptions options;
    options.environment = faultLibraryEnvironment({"FAULT_STEPS=" + stepsFile()});
    if (!unnamed) options.environment.push_back("FAULT_NO_TMPFILE=1");
    options.environment.insert(options.environment.end(), extra.begin(), extra.end());
    std::remove(stepsFile().c_str());
    return run({kTarget}, options);
  }

  // The steps of the run, without its deletions, one a line.
  std::string stepsWithoutDeletions() {
    struct stat info {};
    bool noted = ::stat(stepsFile().c_str(), &info) == 0;
    std::istringstream lines(noted ? readFile(stepsFile()) : "");
    std::string steps, line;
    while (std::getline(lines, line)) {
      if (line != "delete") steps += line + "\n";
    }
    return steps;
  }
  // How many writes a complete run makes: its last one is the report's.
  unsigned long writesOfARun() {
    runObserved(false, {"FAULT_KIND=write", "FAULT_AT=0", "FAULT_COUNT=" + side.file("count")});
    std::remove(dir.file(kTarget).c_str());
    return std::stoul(readFile(side.file("count")));
  }
  std::string stepsFile() { return side.file("steps"); }

  // The inputs unchanged, and beside them only `others` (the report's name, say).
  void expectInputsAnd(std::map<std::string, std::string> others) {
    std::map<std::string, std::string> expected = inputs;
    expected.merge(others);
    EXPECT_EQ(files(), expected);
  }

  std::string upToFile() { return consoleUpToSorting("19970316") + consoleOfReport(kTarget); }

  std::map<std::string, std::string> inputs;
  const std::string report = console(
      "ING       ING                      21.00\n"
      "ABN       ABN AMRO                 12.00\n");
  TempDir side;
};

// Each run with an unnamed file and with a temporary one.
const bool kUnnamedOrNot[] = {true, false};

TEST_F(FlushTest, TheReportIsFlushedBeforeItsNameAndTheDirectoryAfter) {
  for (bool unnamed : kUnnamedOrNot) {
    SCOPED_TRACE(unnamed ? "unnamed file" : "temporary file");
    EXPECT_EQ(runObserved(unnamed).out, upToFile());
    EXPECT_EQ(stepsWithoutDeletions(), "flush file\nname\nflush directory\n");
    expectInputsAnd({{kTarget, report}});
    std::remove(dir.file(kTarget).c_str());
  }
}

TEST_F(FlushTest, AFailedFlushOfTheReportOrItsDirectoryIsAWriteError) {
  const std::string failed = upToFile() + console("Error: cannot write file " + kTarget + "\n");
  for (const std::string kind : {"flush-file", "flush-directory"}) {
    for (bool unnamed : kUnnamedOrNot) {
      SCOPED_TRACE(kind + (unnamed ? " of an unnamed file" : " of a temporary file"));
      EXPECT_EQ(runObserved(unnamed, {"FAULT_KIND=" + kind, "FAULT_AT=1"}).out, failed);
      expectInputsAnd({});
    }
  }
}

TEST_F(FlushTest, ADirectoryFlushThatTheFileSystemDoesNotSupportIsNoError) {
  for (bool unnamed : kUnnamedOrNot) {
    SCOPED_TRACE(unnamed ? "unnamed file" : "temporary file");
    EXPECT_EQ(runObserved(unnamed, {"FAULT_KIND=flush-directory", "FAULT_AT=1",
                                    "FAULT_ERRNO=" + std::to_string(EINVAL)})
                  .out,
              upToFile());
    expectInputsAnd({{kTarget, report}});
    std::remove(dir.file(kTarget).c_str());
  }
}

TEST_F(FlushTest, WithoutUnnamedFilesTheTemporaryNeverTakesANameAndNeverStays) {
  // An entry that takes the name between the deletion of the old report and the naming of the
  // new one stays, the same file (a link), not a copy.
  write(kTarget, "old report\n");
  write("planted", "planted file\n");
  RunResult planted = runObserved(false, {"FAULT_LINK_AFTER_UNLINK=" + dir.file("planted")});
  EXPECT_EQ(planted.out, consoleUpToSorting("19970316") + consoleOfReport(kTarget, true) +
                             console("Error: cannot write file " + kTarget + "\n"));
  expectInputsAnd({{kTarget, "planted file\n"}, {"planted", "planted file\n"}});
  struct stat info {};
  ASSERT_EQ(::stat(dir.file(kTarget).c_str(), &info), 0);
  EXPECT_EQ(info.st_nlink, 2u);
  std::remove(dir.file(kTarget).c_str());
  std::remove(dir.file("planted").c_str());

  // Neither a complete report nor a failed write leaves the temporary behind.
  EXPECT_EQ(runObserved(false).out, upToFile());
  expectInputsAnd({{kTarget, report}});
  std::remove(dir.file(kTarget).c_str());
  EXPECT_EQ(
      runObserved(false, {"FAULT_KIND=write", "FAULT_AT=" + std::to_string(writesOfARun())}).out,
      upToFile() + console("Error: cannot write file " + kTarget + "\n"));
  expectInputsAnd({});
}

}  // namespace
}  // namespace stockscreen::testing
