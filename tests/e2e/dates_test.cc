// Runs that stop in the argument, existence and trading-day phases, and the choice of the
// target date, the reference date and the reference trading day.
#include <gtest/gtest.h>

#include "e2e/exchange.h"
#include "e2e/run_binary.h"

namespace stockscreen::testing {
namespace {

class DatesTest : public RunTest {
 protected:
  // Two stocks of one group whose order in the report tells which reference day was used:
  // on 19970303 ABN stood at 10 and ING at 20, on 19970317 the other way round.
  void writeExchange(const std::string& previousIndexDates = "") {
    write("1997.PRN", kHeader + indexLine("19970303") + quoteLine("ABN", "19970303", "10.00") +
                          quoteLine("ING", "19970303", "20.00") + indexLine("19970317") +
                          quoteLine("ABN", "19970317", "20.00") +
                          quoteLine("ING", "19970317", "10.00") + previousIndexDates);
    write("1998.PRN", kHeader + indexLine("19980325") + quoteLine("ABN", "19980325", "25.00") +
                          quoteLine("ING", "19980325", "25.00"));
    write("AANDELEN.LST", listLine("ABN", "ABN AMRO", 'A', 'B') + listLine("ING", "ING", 'A', 'B'));
  }

  std::string fullRun(const std::string& referenceDate, const std::string& report) {
    return consoleUpToSorting(referenceDate) + consoleOfReport(report);
  }

  const std::string abnFirst = console(
      "ABN       ABN AMRO                 25.00\n"
      "ING       ING                      25.00\n");
  const std::string ingFirst = console(
      "ING       ING                      25.00\n"
      "ABN       ABN AMRO                 25.00\n");
};

TEST_F(DatesTest, MoreThanOneArgumentTouchesNoFile) {
  writeExchange();
  auto before = files();
  EXPECT_EQ(run({"19980325", "19980326"}).out,
            console("Error: only YYYYMMDD can be used as an argument\n"));
  EXPECT_EQ(files(), before);
}

TEST_F(DatesTest, ReportsTheFirstMissingInputInOrder) {
  const struct {
    std::vector<std::string> present;
    std::string missing;
  } cases[] = {
      {{}, "1997.PRN"},
      {{"1998.PRN", "AANDELEN.LST"}, "1997.PRN"},
      {{"1997.PRN", "AANDELEN.LST"}, "1998.PRN"},
      {{"1997.PRN", "1998.PRN"}, "AANDELEN.LST"},
  };
  for (const auto& c : cases) {
    TempDir fresh;
    for (const std::string& name : c.present) writeFile(fresh.file(name), kHeader);
    RunResult result = runStockscreen(fresh.path(), {"19980325"});
    EXPECT_EQ(result.out, console("Error: file " + c.missing + " does not exist\n"));
    EXPECT_EQ(result.exitStatus, 0);
  }
}

TEST_F(DatesTest, ArgumentsFormTheFileNames) {
  const struct {
    std::string argument;
    std::string missing;
  } cases[] = {
      {"abc", "4294967295.PRN"},        // no digits: year 0, previous year wraps
      {"999999999", "34462.PRN"},       // year 99999 held in 16 bits
      {"  +19980325x", "1997.PRN"},     // leading white space, sign, trailing text
      {"-1", "36279.PRN"},              // wraps to 4294967295, year 429496 mod 65536
      {"19980325000000", "13712.PRN"},  // wraps in 32 bits to 137139008
      {"5000325", "0499.PRN"},          // years below 1000 in four digits
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run({c.argument}).out, console("Error: file " + c.missing + " does not exist\n"))
        << c.argument;
  }
  write("34462.PRN", kHeader);
  EXPECT_EQ(run({"999999999"}).out, console("Error: file 34463.PRN does not exist\n"));
  write("0499.PRN", kHeader);
  EXPECT_EQ(run({"5000325"}).out, console("Error: file 0500.PRN does not exist\n"));
}

TEST_F(DatesTest, WithoutArgumentTheClockYearFileMustExist) {
  writeExchange();
  std::string year = std::to_string(clockYear());
  EXPECT_EQ(run({}).out, console("Error: file " + year + ".PRN does not exist\n"));
  ASSERT_EQ(::mkdir(dir.file(year + ".PRN").c_str(), 0755), 0);
  EXPECT_EQ(run({}).out, console("Error: cannot open file " + year + ".PRN\n"));
}

TEST_F(DatesTest, WithoutArgumentTheLargestIndexDateIsTheTarget) {
  unsigned year = clockYear();
  std::string current = std::to_string(year), previous = std::to_string(year - 1);
  // The header looks like a later index line and is not counted; the dates are not in order.
  write(current + ".PRN",
        "AEX,I," + current + "1231\n" + indexLine(current + "0310") +
            quoteLine("ABN", current + "0310", "1.00") + indexLine(current + "0325") +
            quoteLine("ABN", current + "0325", "12.50") + indexLine(current + "0314"));
  write(previous + ".PRN",
        kHeader + indexLine(previous + "0316") + quoteLine("ABN", previous + "0316", "10.00"));
  write("AANDELEN.LST", listLine("ABN", "ABN AMRO", 'A', 'B'));
  RunResult result = run({});
  EXPECT_EQ(result.out, console("Searching last trading day in " + current +
                                ".PRN\n"
                                "Searching " +
                                previous + "0316 in " + previous +
                                ".PRN\n"
                                "Loading stock data from AANDELEN.LST\n"
                                "Loading quotes from " +
                                current +
                                ".PRN\n"
                                "Loading quotes from " +
                                previous +
                                ".PRN\n"
                                "Performing data checks and calculations\n"
                                "Sorting\n"
                                "\nFile " +
                                current + "0325 is being created\n"));
  EXPECT_EQ(read(current + "0325"), console("ABN       ABN AMRO                 12.50\n"));
}

TEST_F(DatesTest, TheClockYearFileMayNameAnotherTargetYear) {
  // The clock year's file holds a trading day of the next year: that year's file then supplies
  // the target quotes, and the clock year's file is the previous year's.
  unsigned year = clockYear();
  std::string current = std::to_string(year), next = std::to_string(year + 1);
  write(current + ".PRN", kHeader + indexLine(current + "0316") +
                              quoteLine("ABN", current + "0316", "10.00") +
                              indexLine(next + "0320") + quoteLine("ABN", next + "0320", "99.99"));
  write(next + ".PRN",
        kHeader + indexLine(next + "0320") + quoteLine("ABN", next + "0320", "12.50"));
  write("AANDELEN.LST", listLine("ABN", "ABN AMRO", 'A', 'B'));
  EXPECT_EQ(run({}).out, console("Searching last trading day in " + current + ".PRN\nSearching " +
                                 current + "0316 in " + current +
                                 ".PRN\n"
                                 "Loading stock data from AANDELEN.LST\n"
                                 "Loading quotes from " +
                                 next + ".PRN\nLoading quotes from " + current +
                                 ".PRN\n"
                                 "Performing data checks and calculations\n"
                                 "Sorting\n"
                                 "\nFile " +
                                 next + "0320 is being created\n"));
  EXPECT_EQ(read(next + "0320"), console("ABN       ABN AMRO                 12.50\n"));
}

TEST_F(DatesTest, WithoutIndexLinesTheTargetDateIsZero) {
  std::string current = std::to_string(clockYear());
  write(current + ".PRN", kHeader + quoteLine("ABN", current + "0310", "1.00"));
  EXPECT_EQ(run({}).out, console("Searching last trading day in " + current +
                                 ".PRN\n"
                                 "Error: file 4294967295.PRN does not exist\n"));
}

TEST_F(DatesTest, ReferenceDateIsTheFirstOrTheSixteenth) {
  writeExchange();
  std::string current = kHeader;
  for (const char* day : {"19980301", "19980315", "19980316", "19980331"}) {
    current += indexLine(day) + quoteLine("ABN", day, "25.00") + quoteLine("ING", day, "25.00");
  }
  write("1998.PRN", current);
  // Days 1 to 15 look from the 1st, where 19970303 is the first trading day; days 16 to 31
  // look from the 16th, where it is 19970317.
  const struct {
    std::string target, referenceDate, report;
  } cases[] = {
      {"19980301", "19970301", ingFirst},
      {"19980315", "19970301", ingFirst},
      {"19980316", "19970316", abnFirst},
      {"19980331", "19970316", abnFirst},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run({c.target}).out, fullRun(c.referenceDate, c.target)) << c.target;
    EXPECT_EQ(read(c.target), c.report) << c.target;
  }
}

TEST_F(DatesTest, ReferenceTradingDayIsTheFirstQualifyingDateInFileOrder) {
  // 19970303 comes after 19970317 in the file; for 19970301 the first qualifying line wins.
  write("1997.PRN", kHeader + indexLine("19970317") + quoteLine("ABN", "19970317", "20.00") +
                        quoteLine("ING", "19970317", "10.00") + indexLine("19970303") +
                        quoteLine("ABN", "19970303", "10.00") +
                        quoteLine("ING", "19970303", "20.00"));
  write("1998.PRN", kHeader + indexLine("19980305") + quoteLine("ABN", "19980305", "25.00") +
                        quoteLine("ING", "19980305", "25.00"));
  write("AANDELEN.LST", listLine("ABN", "ABN AMRO", 'A', 'B') + listLine("ING", "ING", 'A', 'B'));
  EXPECT_EQ(run({"19980305"}).out, fullRun("19970301", "19980305"));
  EXPECT_EQ(read("19980305"), abnFirst);
}

TEST_F(DatesTest, IndexLinesNeedThreeFieldsAndAexExactly) {
  writeExchange();
  // None of these is an index line of 19970320; the header is never one either.
  write("1997.PRN", "AEX,I,19970320\n" + kHeader + "AEX,,19970320\n" + "aex,I,19970320\n" +
                        "AEX ,I,19970320\n" + "AEX,I\n" + indexLine("19970303") +
                        quoteLine("ABN", "19970303", "10.00") +
                        quoteLine("ING", "19970303", "20.00") + ",,AEX,,I,,19970317,\n" +
                        quoteLine("ABN", "19970317", "20.00") +
                        quoteLine("ING", "19970317", "10.00"));
  EXPECT_EQ(run({"19980325"}).out, fullRun("19970316", "19980325"));
  EXPECT_EQ(read("19980325"), abnFirst);
}

TEST_F(DatesTest, NoTradingDayOnOrAfterTheReferenceDateStops) {
  writeExchange();
  write("19980331", "old report\n");
  const std::string stop = console(
      "Searching 19970316 in 1997.PRN\nError: no trading day on or after 19970316 in "
      "1997.PRN\n");
  for (const std::string& previous :
       {kHeader + indexLine("19970303") + indexLine("19970314"), kHeader, std::string()}) {
    write("1997.PRN", previous);
    EXPECT_EQ(run({"19980331"}).out, stop);
    EXPECT_EQ(read("19980331"), "old report\n");
  }
}

TEST_F(DatesTest, ADirectoryInPlaceOfAnInputCannotBeOpened) {
  const struct {
    std::string name;
    std::string out;
  } cases[] = {
      {"1997.PRN", "Error: cannot open file 1997.PRN\n"},
      {"AANDELEN.LST", "Searching 19970316 in 1997.PRN\nError: cannot open file AANDELEN.LST\n"},
      {"1998.PRN",
       "Searching 19970316 in 1997.PRN\nLoading stock data from AANDELEN.LST\n"
       "Error: cannot open file 1998.PRN\n"},
  };
  for (const auto& c : cases) {
    TempDir fresh;
    for (const char* name : {"1997.PRN", "1998.PRN", "AANDELEN.LST"}) {
      if (name == c.name) {
        ASSERT_EQ(::mkdir(fresh.file(name).c_str(), 0755), 0);
      } else {
        writeFile(fresh.file(name), kHeader + indexLine("19970320"));
      }
    }
    EXPECT_EQ(runStockscreen(fresh.path(), {"19980325"}).out, console(c.out)) << c.name;
  }
}

// POSIX only: the clock is set with the LD_PRELOAD library, and the time zone with TZ. Around
// New Year, the clock year is the year of the local date, not of the date in UTC.
TEST_F(DatesTest, TheClockYearIsTheLocalYear) {
  if (kOnWindows) GTEST_SKIP() << "the clock is set with LD_PRELOAD (the platform test on Windows)";
  writeExchange();
  write("1999.PRN", kHeader + indexLine("19990325"));
  // 915147000 is 31 December 1998, 23:30 UTC; 915150600 is 1 January 1999, 00:30 UTC.
  const struct {
    std::string clock, zone, year;
  } cases[] = {
      {"915147000", "<+01>-1", "1999"},  // an hour ahead: already 1999 there
      {"915150600", "<-01>1", "1998"},   // an hour behind: still 1998 there
      {"915147000", "UTC0", "1998"},
      {"915150600", "UTC0", "1999"},
  };
  for (const auto& c : cases) {
    RunOptions options;
    options.environment = faultLibraryEnvironment({"FAULT_CLOCK=" + c.clock, "TZ=" + c.zone});
    std::string out = run({}, options).out;
    EXPECT_EQ(out.substr(0, out.find('\n') + 1),
              console("Searching last trading day in " + c.year + ".PRN\n"))
        << c.clock << " " << c.zone;
  }
}

// The example exchange trades on working days: a holiday has no index line, so a run on one
// skips every stock and writes an empty report.
TEST_F(DatesTest, AHolidayOfTheExampleExchangeIsNoTradingDay) {
  if (kOnWindows) GTEST_SKIP() << "the examples are copied by path; Windows compares them in CI";
  for (const char* name : {"2025.PRN", "2026.PRN", "AANDELEN.LST"}) {
    write(name, readFile(std::string(STOCKSCREEN_EXAMPLES) + "/" + name));
  }
  for (const char* holiday :
       {"20250101", "20250418", "20250421", "20250501", "20251225", "20251226", "20260101",
        "20260403", "20260406", "20260501", "20261225", "20261226"}) {
    std::string year = std::string(holiday, 4) + ".PRN";
    EXPECT_EQ(read(year).find(std::string("AEX,I,") + holiday), std::string::npos) << holiday;
    EXPECT_EQ(read(year).find(std::string(",D,") + holiday), std::string::npos) << holiday;
  }
  std::string out = run({"20261225"}).out;
  EXPECT_NE(out.find(console("\nFile 20261225 is being created\n")), std::string::npos) << out;
  std::size_t skipped = 0;
  for (std::size_t at = out.find("*** Skipped: "); at != std::string::npos;
       at = out.find("*** Skipped: ", at + 1)) {
    ++skipped;
  }
  EXPECT_EQ(skipped, 36u);
  EXPECT_EQ(read("20261225"), "");
}

}  // namespace
}  // namespace stockscreen::testing
