// "--help" and "--version" (or "-h" and "-V") as the only argument: their exact text, and no
// file read or written. Either of them beside a second argument, and an argument that starts with
// "--" but is no option, is the argument error; any other argument keeps the date reading.
#include <gtest/gtest.h>

#include "e2e/exchange.h"
#include "e2e/run_binary.h"

namespace stockscreen::testing {
namespace {

const std::string kUsage = console(
    "Usage: stockscreen [--csv] [--chart] [YYYYMMDD]\n"
    "       stockscreen [--csv] [--chart] --from FROM [TO]\n"
    "       stockscreen --help | -h | --version | -V\n"
    "\n"
    "Compares every listed stock's price on the target date YYYYMMDD with its price\n"
    "on a reference trading day about a year earlier and writes every stock that\n"
    "has both prices to the report file, ranked: by ranking class, then the stocks\n"
    "that did worse than their group first, then by increasing change. Without a\n"
    "date the target date is the last trading day in the quote file of the clock's\n"
    "year.\n"
    "\n"
    "Options:\n"
    "  --csv         also write YYYYMMDD.csv: every stock's prices, change, group\n"
    "                average, mark and rank or reason, for a spreadsheet\n"
    "  --chart       also write YYYYMMDD.svg: a chart of each group's changes\n"
    "  --from FROM [TO]  screen every trading day from FROM to TO (eight digits\n"
    "                each; without TO, to the last trading day) as each alone, then\n"
    "                write FIRST-LAST.csv: per day the average change of its marked\n"
    "                and other ranked stocks, and how they did up to the last day\n"
    "  -h, --help    print this text (only as the sole argument)\n"
    "  -V, --version print the version and the licence (only as the sole argument)\n"
    "--csv and --chart come before the date or --from, in either order, each at\n"
    "most once.\n"
    "\n"
    "Files, all in the current directory:\n"
    "  YYYY.PRN      quote files of the target year and of the year before (read)\n"
    "  AANDELEN.LST  the stock list (read)\n"
    "  YYYYMMDD      the report of the target date (written; replaces an older one)\n"
    "  YYYYMMDD.csv  with --csv (written; replaces an older one)\n"
    "  YYYYMMDD.svg  with --chart (written; replaces an older one)\n"
    "  FIRST-LAST.csv  with --from (written; replaces an older one)\n"
    "\n"
    "Messages go to standard output, lines ending in CR LF; the exit status is\n"
    "always 0. A run wrote its report when it printed \"File YYYYMMDD is being\n"
    "created\" and no line starting with \"Error\" or \"*** New:\"; \"*** Skipped:\"\n"
    "names a stock left out of it. Every message and what to do about it: the\n"
    "manual page, man stockscreen (stockscreen.txt in the Windows package).\n");

const std::string kVersion =
    console("stockscreen " STOCKSCREEN_VERSION
            "\n"
            "Copyright (C) 2026 the stockscreen developers\n"
            "License MIT: <https://opensource.org/license/mit>\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n");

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

}  // namespace
}  // namespace stockscreen::testing
