// "--help" and "--version" (or "-h" and "-V") as the only argument: their exact text, and no
// file read or written. Either of them beside a second argument, and an argument that starts with
// "--" but is no option, is the argument error; any other argument keeps the date reading.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "console_messages.h"
#include "e2e/exchange.h"
#include "e2e/run_binary.h"

namespace stockscreen::testing {
namespace {

const std::string kUsage = console(std::string(kUsageText));
const std::string kVersion = console(std::string(kVersionText));

class OptionsTest : public RunTest {
 protected:
  // An exchange of the clock's year, which a run without an argument screens.
  void SetUp() override {
    write(previous + ".PRN",
          kHeader + indexLine(previous + "0316") + quoteLine("ABN", previous + "0316", "10.00"));
    write(current + ".PRN",
          kHeader + indexLine(current + "0325") + quoteLine("ABN", current + "0325", "12.00"));
    write("AANDELEN.LST", listLine("ABN", "ABN AMRO", 'A', 'B'));
  }

  const std::string current = std::to_string(clockYear());
  const std::string previous = std::to_string(clockYear() - 1);
};

TEST_F(OptionsTest, HelpAndVersionPrintTheirTextAndTouchNoFile) {
  const struct {
    std::string argument, out;
  } cases[] = {
      {"--help", kUsage},
      {"-h", kUsage},
      {"--version", kVersion},
      {"-V", kVersion},
  };
  auto before = files();
  for (const auto& c : cases) {
    EXPECT_EQ(run({c.argument}).out, c.out) << c.argument;
    EXPECT_EQ(files(), before) << c.argument;
  }
  run({});
  EXPECT_TRUE(exists(current + "0325"));
}

TEST_F(OptionsTest, UnknownOptionsAreTheArgumentErrorAndOtherArgumentsKeepTheDateReading) {
  const std::string dateZero = console("Error: file 4294967295.PRN does not exist\n");
  const std::string tooMany = console("Error: only YYYYMMDD can be used as an argument\n");
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"--hlp"}, tooMany},
      {{"--HELP"}, tooMany},
      {{"--help "}, tooMany},
      {{"--version=2"}, tooMany},
      {{"--"}, tooMany},
      {{"--csv", "--hlp"}, tooMany},
      {{"--chart", "-h"}, tooMany},
      {{"-V", current + "0325"}, tooMany},
      {{"-help"}, dateZero},
      {{" --help"}, dateZero},
      {{"-H"}, dateZero},
      {{"-v"}, dateZero},
      {{"--help", "--version"}, tooMany},
      {{"--help", current + "0325"}, tooMany},
      {{current + "0325", "--version"}, tooMany},
  };
  auto before = files();
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.args).out, c.out) << c.args[0];
    EXPECT_EQ(files(), before) << c.args[0];
  }
}

// An option after the date, or after a date of "--from", is named with where it belongs; an
// empty date of "--from" is named as two quotes; another date that is not eight digits is named
// as it is. None of them touches a file.
TEST_F(OptionsTest, AnOptionAfterTheDateAndAnEmptyRangeDateAreNamed) {
  const std::string date = current + "0325";
  auto late = [](const std::string& option) {
    return console("Error: option " + option + " must come before the date or --from\n");
  };
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{date, "--csv"}, late("--csv")},
      {{"--chart", date, "--quiet"}, late("--quiet")},
      {{"--from", date, "--chart"}, late("--chart")},
      {{"--quiet", "--from", current + "0301", date, "--csv"}, late("--csv")},
      {{"--from", ""}, console("Error: \"\" is not a date YYYYMMDD of eight digits\n")},
      {{"--from", date, ""}, console("Error: \"\" is not a date YYYYMMDD of eight digits\n")},
      {{"--from", "2026"}, console("Error: 2026 is not a date YYYYMMDD of eight digits\n")},
      {{"--from", " "}, console("Error:   is not a date YYYYMMDD of eight digits\n")},
  };
  auto before = files();
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.args).out, c.out) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(files(), before) << c.args[0] << " " << c.args[1];
  }
}

// The console of a run without --quiet, its phase lines, its skipped stocks and its empty line
// left out: what the same run with --quiet prints.
std::string withoutProgress(const std::string& out) {
  const char* const progress[] = {"Searching ", "Loading ",
                                  "Performing data checks and calculations", "Sorting",
                                  "*** Skipped: "};
  std::string kept;
  for (std::size_t at = 0; at < out.size();) {
    std::size_t end = out.find("\r\n", at) + 2;
    const std::string line = out.substr(at, end - at);
    at = end;
    bool dropped = line == "\r\n";
    for (const char* start : progress) dropped = dropped || line.starts_with(start);
    if (!dropped) kept += line;
  }
  return kept;
}

// With --quiet a run prints what it prints without, but for its phase lines, its skipped stocks
// and the empty line before its report's: each error and stop, each older file replaced, each
// file created and a range's summary stay, and so do the files it writes. On the example: a
// day, a holiday that skips every stock, a day that replaces its older files, a day that stops,
// and ranges, one of them across New Year without the quote file of the year before.
TEST(QuietTest, LeavesOutThePhasesAndTheSkippedStocksOfEveryDay) {
  if (kOnWindows) GTEST_SKIP() << "the examples are copied by path; Windows compares them in CI";
  std::map<std::string, std::string> example;
  for (const char* name : {"2025.PRN", "2026.PRN", "AANDELEN.LST"}) {
    example[name] = readFile(std::string(STOCKSCREEN_EXAMPLES) + "/" + name);
  }
  const std::string newStock = "ZZNEW,D,20261202,1.00,1.00,1.00,5.00,1000\n";
  const struct {
    std::vector<std::string> args;
    std::map<std::string, std::string> extra;  // files beside the example's
    bool progress;                             // prints a line that --quiet leaves out
  } cases[] = {
      {{"20261218"}, {}, true},
      {{"20261225"}, {}, true},
      {{"--csv", "--chart", "20261218"}, {{"20261218", "old\n"}, {"20261218.csv", "old\n"}}, true},
      {{"20261202"}, {{"2026.PRN", example["2026.PRN"] + newStock}}, true},
      {{"20250106"}, {}, false},
      {{"--from", "20261201", "20261204"}, {{"2026.PRN", example["2026.PRN"] + newStock}}, true},
      {{"--csv", "--from", "20251229", "20260106"}, {{"20260105", "old\n"}}, true},
      {{"--from", "20250101", "20250108"}, {}, false},
  };
  for (const auto& c : cases) {
    std::string what;
    for (const std::string& arg : c.args) what += arg + " ";
    SCOPED_TRACE(what);
    std::map<std::string, std::string> inputs = example;
    for (const auto& [name, bytes] : c.extra) inputs[name] = bytes;
    TempDir full, quiet;
    for (const auto& [name, bytes] : inputs) {
      writeFile(full.file(name), bytes);
      writeFile(quiet.file(name), bytes);
    }
    std::vector<std::string> quietArgs = {"--quiet"};
    quietArgs.insert(quietArgs.end(), c.args.begin(), c.args.end());
    const RunResult fullRun = runStockscreen(full.path(), c.args);
    const RunResult quietRun = runStockscreen(quiet.path(), quietArgs);
    EXPECT_EQ(fullRun.out != withoutProgress(fullRun.out), c.progress);
    EXPECT_EQ(quietRun.out, withoutProgress(fullRun.out));
    EXPECT_TRUE(isKnownConsole(quietRun.out));
    std::map<std::string, std::string> fullFiles, quietFiles;
    for (const auto& entry : std::filesystem::directory_iterator(full.path())) {
      fullFiles[entry.path().filename().string()] = readFile(entry.path().string());
    }
    for (const auto& entry : std::filesystem::directory_iterator(quiet.path())) {
      quietFiles[entry.path().filename().string()] = readFile(entry.path().string());
    }
    EXPECT_TRUE(quietFiles == fullFiles);
  }
}

}  // namespace
}  // namespace stockscreen::testing
