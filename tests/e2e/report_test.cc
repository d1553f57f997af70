// Complete runs: the ranking order, the report's line formats, and replacing, refusing and
// failing to write the report file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "e2e/exchange.h"
#include "e2e/run_binary.h"

namespace stockscreen::testing {
namespace {

// Each test writes a small exchange into the test's own directory, runs the binary for kTarget,
// and compares the whole console and the report file, named after that day, with exact expected
// texts. Prices are chosen so that percentages and group averages come out as round numbers or on
// a rounding edge. Files persist between runs within a test, so a report left by one run changes
// the console of the next, and lines added to the quote or list files must follow writeExchange().
const std::string kTarget = "19980325", kReference = "19970317";

class ReportTest : public ExchangeTest {
 protected:
  // 19970316 is the Sunday before kReference. The two dates are not interchangeable: this one
  // appears in the console text, the other dates the quotes that prices are compared with.
  std::string consoleUpToReport() { return consoleUpToSorting("19970316"); }
  std::string created() { return consoleOfReport(kTarget); }
  std::string replaced() { return consoleOfReport(kTarget, /*replaced=*/true); }

  // Performance is the percentage change from the first price to the second. T's average of 30 is
  // (50 + 10 + 30) / 3: NOCL1, without a class, is left out, or it would be 22.5. Any change here
  // must be carried over to marketReport.
  const std::vector<Listed> market = {
      {"ASML", "ASML Holding", 'A', 'T', "100.00", "150.00"},    // +50
      {"PHIA", "Philips", 'A', 'T', "20.00", "22.00"},           // +10, below T's 30: J
      {"NOCL1", "No class one", ' ', 'T', "10.00", "10.00"},     // empty class sorts first
      {"BESI", "BE Semiconductor", 'A', 'T', "10.00", "13.00"},  // +30, equal to T: N
      {"INGA", "ING Groep", 'A', 'F', "10.00", "12.00"},         // +20
      {"ABN", "ABN AMRO", 'A', 'F', "10.00", "12.00"},           // same key as INGA
      {"SHELL", "Shell", 'B', 'E', "30.00", "27.00"},            // -10, below E's 0: J
      {"UNA", "Unilever", 'B', 'E', "40.00", "44.00"},           // +10
      {"NOCL2", "No class two", ' ', 'F', "10.00", "1.00"},
  };
  // Within a class, J stands before N and performance ascends within each mark. The two stocks
  // without a class keep list order instead: NOCL1 at 0% precedes NOCL2 at -90%.
  const std::string marketReport = console(
      "NOCL1     No class one             10.00\n"
      "NOCL2     No class two              1.00\n"
      "PHIA      Philips                  22.00\n"
      "INGA      ING Groep                12.00\n"
      "ABN       ABN AMRO                 12.00\n"
      "BESI      BE Semiconductor         13.00\n"
      "ASML      ASML Holding            150.00\n"
      "SHELL     Shell                    27.00\n"
      "UNA       Unilever                 44.00\n");
};

TEST_F(ReportTest, RanksByClassThenMarkThenPerformance) {
  writeExchange(market);
  EXPECT_EQ(run({kTarget}).out, consoleUpToReport() + created());
  EXPECT_EQ(read(kTarget), marketReport);
}

// Each case gives an order that changes if one detail of the key or the sort changes.
TEST_F(ReportTest, RanksAtTheEdgesOfTheKeys) {
  std::vector<Listed> equal;
  std::vector<std::string> equalOrder;
  for (int i = 1; i <= 30; ++i) {
    equal.push_back(
        {"EQ" + std::to_string(i), "Equal " + std::to_string(i), 'A', 'B', "10.00", "11.00"});
    equalOrder.push_back("EQ" + std::to_string(i));
  }
  const struct {
    const char* what;
    std::vector<Listed> stocks;
    // In the first case, 25165828 / 3 is 8388609.33, which as a float is 8388609, so C is not
    // below it. In doubles the average would be 8388609.67, C would become J and stand before D,
    // which is there to show this. In the second case, Z2 without its J would fall behind Y1.
    std::vector<std::string> order;  // codes, in report order
  } cases[] = {
      {"group sums and averages are floats: G's sum 25165829 rounds to 25165828, its average "
       "to C's 8388609, so C keeps N",
       {{"A", "Stock A", 'A', 'G', "100.00", "16777315.00"},  // +16777215
        {"B", "Stock B", 'A', 'G', "100.00", "105.00"},       // +5
        {"C", "Stock C", 'A', 'G', "100.00", "8388709.00"},   // +8388609
        {"D", "Stock D", 'A', 'H', "100.00", "1100.00"}},     // +1000, alone in H
       {"B", "D", "C", "A"}},
      {"Z is a group letter like Y: the stocks below their group's 20 and 30 are J",
       {{"Y1", "Y plus 20", 'A', 'Y', "10.00", "12.00"},
        {"Y2", "Y plus 40", 'A', 'Y', "10.00", "14.00"},
        {"Z1", "Z plus 30", 'A', 'Z', "10.00", "13.00"},
        {"Z2", "Z plus 10", 'A', 'Z', "10.00", "11.00"}},
       {"Z2", "Y1", "Z1", "Y2"}},
      {"30 equal keys keep list order", equal, equalOrder},
      {"key bytes compare unsigned: class 0xE9 after class A",
       {{"E9", "Class e9", '\xE9', 'B', "10.00", "11.00"},
        {"A", "Class A", 'A', 'B', "10.00", "11.00"}},
       {"A", "E9"}},
  };
  // The cases share one directory, so the previous report is removed first; otherwise the console
  // would be that of replaced(), not created().
  for (const auto& c : cases) {
    ::unlink(dir.file(kTarget).c_str());
    writeExchange(c.stocks);
    std::string expected;  // prices of two decimals are printed as they stand
    for (const std::string& code : c.order) {
      for (const Listed& s : c.stocks) {
        if (s.code != code) continue;
        char line[128];
        // The widths are minimums: 16777315.00 has eleven characters and makes its line one column
        // longer.
        std::snprintf(line, sizeof line, "%-10s%-20s%10s\n", s.code.c_str(), s.name.c_str(),
                      s.target.c_str());
        expected += line;
      }
    }
    EXPECT_EQ(run({kTarget}).out, consoleUpToReport() + created()) << c.what;
    EXPECT_EQ(read(kTarget), console(expected)) << c.what;
  }
}

TEST_F(ReportTest, PriceDecimalsChooseTheLineFormat) {
  // Ranking classes in list order keep the report in list order.
  const struct {
    // The point stays in the eighth column of the field, and further decimals extend it to the
    // right. The fields for 1.2.3 and 1..25 fit a number that ends at the second point, with its
    // decimals counted after the last one: 1..25 is 1 with two decimals, 1.00.
    std::string price, field;  // the price text and the report's price field, "" for no line
    // The last four prices are their own reference, which makes their performance 0; against
    // 10.00, 12345678901234.5 would be a rise of about 1.2e14 percent. Near 1e12 doubles lie about
    // 0.00012 apart, so 999999999999.9997 is held as .99975..., printed as .9998.
    std::string reference = "10.00";
  } cases[] = {
      {"12.5", "     12.50"},
      {"12.125", "     12.125"},
      {"12.1234", "     12.1234"},
      {"12.12345", "     12.1235"},
      {"2.675", "      2.675"},
      {"1.005", "      1.005"},
      {"12", ""},
      {"12.", ""},
      {".50", ""},
      {"1.2.3", "      1.20"},
      {"1..25", "      1.00"},
      {"0000000000012.50", "     12.50"},  // longer than the old 15 characters
      {"1e2.5", "    100.00"},
      // Plain digits print as they stand, up to fifteen digits; others as their number does.
      {"0.05", "      0.05"},
      {"0.0", "      0.00"},
      {"00.5", "      0.50"},
      {"12345678901234.5", "12345678901234.50", "12345678901234.5"},
      {"99999999999.9999", "99999999999.9999", "99999999999.9999"},
      {"123456789012345.5", "123456789012345.50", "123456789012345.5"},
      {"999999999999.9997", "999999999999.9998", "999999999999.9997"},  // sixteen digits
  };
  std::vector<Listed> stocks;
  std::string expected;
  // The twenty cases take classes A to T, and the lines added below take X, Y and Z. Only three
  // more cases fit before the classes collide and list order is no longer assured.
  char rankClass = 'A';
  for (const auto& c : cases) {
    std::string code = "S" + std::string(1, rankClass);
    stocks.push_back({code, "Stock", rankClass++, 'X', c.reference, c.price});
    // A price with an empty field still goes into the exchange; its stock is just missing from the
    // report, and the console expected below says nothing about it.
    if (!c.field.empty())
      expected += code + std::string(8, ' ') + "Stock" + std::string(15, ' ') + c.field + "\n";
  }
  writeExchange(stocks);
  // A price text that ends its quote line keeps the line end, which counts as a decimal.
  std::string target = read("1998.PRN") + "LF1,D," + kTarget + ",1,1,1,45.60\n" + "LF2,D," +
                       kTarget + ",1,1,1,12.\n" + "LF3,D," + kTarget + ",1,1,1,12.125\n";
  // With the line end counted, 45.60 has three decimals and prints as 45.600, and 12.125 has four
  // and prints as 12.1250. "12." now has one, so it gets a line, unlike the same text among the
  // cases above.
  write("1998.PRN", target);
  write("1997.PRN", read("1997.PRN") + quoteLine("LF1", kReference, "1.00") +
                        quoteLine("LF2", kReference, "1.00") +
                        quoteLine("LF3", kReference, "1.00"));
  write("AANDELEN.LST", read("AANDELEN.LST") + listLine("LF1", "Line end 1", 'X', 'X') +
                            listLine("LF2", "Line end 2", 'Y', 'X') +
                            listLine("LF3", "Line end 3", 'Z', 'X'));
  EXPECT_EQ(run({kTarget}).out, consoleUpToReport() + created());
  EXPECT_EQ(read(kTarget), console(expected + "LF1       Line end 1               45.600\n"
                                              "LF2       Line end 2               12.00\n"
                                              "LF3       Line end 3               12.1250\n"));
}

TEST_F(ReportTest, ReplacesAnExistingReportOrLink) {
  writeExchange(market);
  write(kTarget, "old report\n");
  EXPECT_EQ(run({kTarget}).out, consoleUpToReport() + replaced());
  EXPECT_EQ(read(kTarget), marketReport);

  if (kOnWindows) GTEST_SKIP() << "symbolic links are left out on Windows";
  // A symbolic link of the report's name is removed; what it pointed to stays as it was.
  ASSERT_EQ(::unlink(dir.file(kTarget).c_str()), 0);
  write("elsewhere", "keep me\n");
  // The link's target is relative to the link's own directory. Writing through the link would put
  // the report in "elsewhere", which the read below would show.
  ASSERT_EQ(::symlink("elsewhere", dir.file(kTarget).c_str()), 0);
  EXPECT_EQ(run({kTarget}).out, consoleUpToReport() + replaced());
  EXPECT_EQ(read(kTarget), marketReport);
  EXPECT_EQ(read("elsewhere"), "keep me\n");

  ASSERT_EQ(::unlink(dir.file(kTarget).c_str()), 0);
  // A dangling link must still count as an existing report: a check that follows links, such as
  // stat(), would find nothing, and the console would lack the replacement message.
  ASSERT_EQ(::symlink("nowhere", dir.file(kTarget).c_str()), 0);
  EXPECT_EQ(run({kTarget}).out, consoleUpToReport() + replaced());
  EXPECT_EQ(read(kTarget), marketReport);
}

TEST_F(ReportTest, ADirectoryOfTheReportsNameCannotBeDeleted) {
  writeExchange(market);
  ASSERT_EQ(::mkdir(dir.file(kTarget).c_str(), 0755), 0);
  write(kTarget + "/inside", "x");
  // The console ends at this error, with no message about creating a report.
  const std::string refused =
      consoleUpToReport() +
      console("Already existing file " + kTarget +
              " will be deleted.\n"
              "Error (SYS" +
              kDirectoryDeleteError + "): cannot delete file " + kTarget + "\n");
  EXPECT_EQ(run({kTarget}).out, refused);
  EXPECT_EQ(read(kTarget + "/inside"), "x");

  // An empty one too: it is neither removed nor replaced by the report.
  ASSERT_EQ(std::remove(dir.file(kTarget + "/inside").c_str()), 0);
  // On POSIX, std::remove() deletes an empty directory but not a full one, so only this second run
  // tells a refusal of directories from a deletion that merely failed.
  EXPECT_EQ(run({kTarget}).out, refused);
  EXPECT_EQ(files()[kTarget], "<dir>");
  EXPECT_TRUE(std::filesystem::is_empty(dir.file(kTarget)));
}

TEST_F(ReportTest, AFailedWriteLeavesNoReport) {
  if (kOnWindows) GTEST_SKIP() << "a file-size limit (RLIMIT_FSIZE) needs POSIX";
  std::vector<Listed> many;
  for (int i = 0; i < 100; ++i)
    many.push_back({"S" + std::to_string(i), "Stock", 'A', 'B', "1", "2.00"});
  writeExchange(many);
  write(kTarget, "old report\n");
  RunOptions limited;
  // Each report line has 40 columns before its line end, so 100 stocks take at least 4,000 bytes.
  // Past the limit a write returns an error only if SIGXFSZ is ignored or handled; by default the
  // signal ends the process, and the error line expected below would never appear.
  limited.fileSizeLimit = 2000;  // the console text fits, the report of 4,200 bytes does not
  EXPECT_EQ(run({kTarget}, limited).out, consoleUpToReport() + replaced() +
                                             console("Error: cannot write file " + kTarget + "\n"));
  // The old report is already deleted when the write fails, so neither it nor the part written of
  // the new one may remain.
  EXPECT_FALSE(exists(kTarget));
}

}  // namespace
}  // namespace stockscreen::testing
