// Runs through the stock list and the quote matching: the list's columns, the check for new
// stocks, the skipped stocks and which quote supplies a price.
#include <gtest/gtest.h>

#include "e2e/exchange.h"
#include "e2e/run_binary.h"

namespace stockscreen::testing {
namespace {

const std::string kTarget = "19980325", kReference = "19970317";

class MatchingTest : public RunTest {
 protected:
  void writeQuotes(const std::string& reference, const std::string& target) {
    write("1997.PRN", kHeader + indexLine(kReference) + reference);
    write("1998.PRN", kHeader + indexLine(kTarget) + target);
  }

  // The console text of a run that reaches the report, with the skipped lines of the
  // reference matching and of the later phases.
  std::string fullRun(const std::string& referenceSkips, const std::string& targetSkips,
                      bool replaced = false) {
    return consoleUpToSorting("19970316", referenceSkips, targetSkips) +
           consoleOfReport(kTarget, replaced);
  }
};

TEST_F(MatchingTest, StockListColumnsFollowTheLineLength) {
  std::string head45 = "LFC       Line end class";
  head45.resize(45, ' ');
  std::string shortForm = "SHORT     Short form";
  shortForm.resize(45, ' ');
  std::string last = "LAST      Last line";
  last.resize(45, ' ');
  // Columns 31 to 45 are not part of the name, whatever they hold.
  std::string filled =
      listLine("FILLED", "Filled columns", 'A', 'B').replace(30, 15, "unused 31 to 45");
  write("AANDELEN.LST", listLine("ABN", "ABN AMRO", 'A', 'B') + head45 + "\n" +
                            listLine("  KPN", "KPN  \t", 'A', 'B') + filled + "TOO SHORT LINE\n" +
                            shortForm + "B   \n" + last + "C    C");
  auto on = [&](const std::string& date, const std::string& price) {
    std::string text;
    for (const char* code : {"ABN", "LFC", "  KPN", "FILLED", "SHORT", "LAST"}) {
      text += quoteLine(code, date, price);
    }
    return text;
  };
  writeQuotes(on(kReference, "10.00"), on(kTarget, "12.00"));
  EXPECT_EQ(run({kTarget}).out, fullRun("", ""));
  // A line end as ranking class sorts before class A; within class A list order holds.
  EXPECT_EQ(read(kTarget), console("LFC       Line end class           12.00\n"
                                   "ABN       ABN AMRO                 12.00\n"
                                   "  KPN     KPN                      12.00\n"
                                   "FILLED    Filled columns           12.00\n"
                                   "SHORT     Short form               12.00\n"
                                   "LAST      Last line                12.00\n"));
}

TEST_F(MatchingTest, FirstUnlistedTargetQuoteStopsTheRun) {
  write("AANDELEN.LST", listLine("ABN", "ABN AMRO", 'A', 'B'));
  write(kTarget, "old report\n");
  const struct { std::string code; } cases[] = {{"XYZ"}, {"ABN "}, {"abn"}, {"ABNABNABNABN"}};
  for (const auto& c : cases) {
    writeQuotes(quoteLine("ABN", kReference, "1.00"), quoteLine("ABN", kTarget, "2.00") +
                                                          quoteLine(c.code, kTarget, "3.00") +
                                                          quoteLine("QQQ", kTarget, "4.00"));
    EXPECT_EQ(run({kTarget}).out, console("Searching 19970316 in 1997.PRN\n"
                                          "Loading stock data from AANDELEN.LST\n"
                                          "Loading quotes from 1998.PRN\n"
                                          "*** New: " +
                                          c.code + "\n*** Add to AANDELEN.LST!\n"))
        << c.code;
    EXPECT_EQ(read(kTarget), "old report\n");
  }
}

// Stock lists of as many rows as the code index has room for at each of its sizes, and around
// them: an unlisted code is told apart from every listed one (a full index would search on).
TEST_F(MatchingTest, AnUnlistedCodeIsFoundNewAtEverySizeOfTheStockList) {
  for (int rows : {1, 8, 15, 16, 17, 31, 32, 33, 63, 64, 65, 128, 256, 1024}) {
    std::string list, reference, target;
    for (int i = 0; i < rows; ++i) {
      std::string code = "C" + std::to_string(i);
      list += listLine(code, "Stock " + std::to_string(i), 'A', 'B');
      reference += quoteLine(code, kReference, "1.00");
      target += quoteLine(code, kTarget, "2.00");
    }
    write("AANDELEN.LST", list);
    writeQuotes(reference, target + quoteLine("UNKNOWN", kTarget, "3.00"));
    RunOptions limited;
    limited.timeLimit = 10;  // a run that hangs ends with SIGALRM
    EXPECT_EQ(run({kTarget}, limited).out, console("Searching 19970316 in 1997.PRN\n"
                                                   "Loading stock data from AANDELEN.LST\n"
                                                   "Loading quotes from 1998.PRN\n"
                                                   "*** New: UNKNOWN\n"
                                                   "*** Add to AANDELEN.LST!\n"))
        << rows << " rows";
  }
}

TEST_F(MatchingTest, AnIndexLineWithSevenFieldsIsAQuoteOfAex) {
  const std::string wideIndex = "AEX,I," + kTarget + ",1,2,3,555.50,0\n";
  write("AANDELEN.LST", listLine("ABN", "ABN AMRO", 'A', 'B'));
  writeQuotes(quoteLine("ABN", kReference, "1.00"), wideIndex + quoteLine("ABN", kTarget, "2.00"));
  EXPECT_EQ(run({kTarget}).out, console("Searching 19970316 in 1997.PRN\n"
                                        "Loading stock data from AANDELEN.LST\n"
                                        "Loading quotes from 1998.PRN\n"
                                        "*** New: AEX\n*** Add to AANDELEN.LST!\n"));
  write("AANDELEN.LST", listLine("ABN", "ABN AMRO", 'A', 'B') + listLine("AEX", "Index", 'A', 'I'));
  write("1997.PRN", kHeader + "AEX,I," + kReference + ",1,2,3,500.00,0\n" +
                        quoteLine("ABN", kReference, "1.00"));
  EXPECT_EQ(run({kTarget}).out, fullRun("", ""));
  EXPECT_EQ(read(kTarget), console("AEX       Index                   555.50\n"
                                   "ABN       ABN AMRO                  2.00\n"));
}

TEST_F(MatchingTest, EachStockWithoutBothPricesIsSkippedOnceInItsPhase) {
  write("AANDELEN.LST",
        listLine("NOREF", "No reference", 'A', 'B') + listLine("NOTGT", "No target", 'A', 'B') +
            listLine("NONE", "No quote", 'A', 'B') + listLine("BOTH", "Both", 'A', 'B'));
  writeQuotes(quoteLine("NOTGT", kReference, "1.00") + quoteLine("BOTH", kReference, "1.00") +
                  quoteLine("UNLISTED", kReference, "1.00"),
              quoteLine("NOREF", kTarget, "2.00") + quoteLine("BOTH", kTarget, "2.00"));
  EXPECT_EQ(run({kTarget}).out, fullRun("*** Skipped: No reference\n*** Skipped: No quote\n",
                                        "*** Skipped: No target\n"));
  EXPECT_EQ(read(kTarget), console("BOTH      Both                      2.00\n"));
}

TEST_F(MatchingTest, TheLastQuoteOfADaySuppliesThePrice) {
  // Duplicate list entries each get the prices; with 10 -> 20 as the reference ABN did
  // better than ING (10 -> 12) and is ranked after it.
  write("AANDELEN.LST", listLine("ABN", "First ABN", 'A', 'B') + listLine("ING", "ING", 'A', 'B') +
                            listLine("ABN", "Second ABN", 'A', 'B'));
  writeQuotes(quoteLine("ABN", kReference, "40.00") + quoteLine("ING", kReference, "10.00") +
                  quoteLine("ABN", kReference, "10.00"),
              quoteLine("ABN", kTarget, "1.00") + quoteLine("ING", kTarget, "12.00") +
                  quoteLine("ABN", kTarget, "20.00"));
  EXPECT_EQ(run({kTarget}).out, fullRun("", ""));
  EXPECT_EQ(read(kTarget), console("ING       ING                      12.00\n"
                                   "ABN       First ABN                20.00\n"
                                   "ABN       Second ABN               20.00\n"));
}

TEST_F(MatchingTest, ReferenceQuotesBeforeTheIndexLineCount) {
  // Index lines sorted among the codes: ABN's reference quote stands before its day's index
  // line, ING's both before and after it (the later one wins).
  write("AANDELEN.LST", listLine("ABN", "ABN AMRO", 'A', 'B') + listLine("ING", "ING", 'A', 'B'));
  write("1997.PRN", kHeader + quoteLine("ABN", "19970314", "1.00") + indexLine("19970314") +
                        quoteLine("ABN", kReference, "10.00") +
                        quoteLine("ING", kReference, "99.00") + indexLine(kReference) +
                        quoteLine("ING", kReference, "20.00") +
                        quoteLine("ABN", "19970318", "1.00"));
  write("1998.PRN", kHeader + indexLine(kTarget) + quoteLine("ABN", kTarget, "12.00") +
                        quoteLine("ING", kTarget, "22.00"));
  EXPECT_EQ(run({kTarget}).out, fullRun("", ""));
  // ABN +20% is above the group's 15%, ING +10% below it.
  EXPECT_EQ(read(kTarget), console("ING       ING                      22.00\n"
                                   "ABN       ABN AMRO                 12.00\n"));
}

TEST_F(MatchingTest, ATargetDateWithoutQuotesGivesAnEmptyReport) {
  write("AANDELEN.LST", listLine("ABN", "ABN AMRO", 'A', 'B') + listLine("ING", "ING", 'A', 'B'));
  writeQuotes(quoteLine("ABN", kReference, "1.00"), quoteLine("ABN", "19980324", "2.00"));
  write(kTarget, "old report\n");
  EXPECT_EQ(run({kTarget}).out,
            fullRun("*** Skipped: ING\n", "*** Skipped: ABN AMRO\n", /*replaced=*/true));
  EXPECT_EQ(read(kTarget), "");
}

TEST_F(MatchingTest, LargeListsAndQuoteDays) {
  // 1,700 stocks, listed in reverse order of performance, with quotes of other days between;
  // their report of 71,400 bytes is larger than the 64 KiB buffer it is written through.
  std::string list, reference, target;
  for (int i = 0; i < 1700; ++i) {
    std::string code = "S" + std::to_string(i);
    list += listLine(code, "Stock " + std::to_string(i), 'A', 'B');
    reference += quoteLine(code, kReference, "100.00") + quoteLine(code, "19970318", "1.00");
    target += quoteLine(code, "19980324", "1.00") +
              quoteLine(code, kTarget, std::to_string(2000 - i) + ".00");
  }
  write("AANDELEN.LST", list);
  writeQuotes(reference, target);
  EXPECT_EQ(run({kTarget}).out, fullRun("", ""));
  std::string expected;
  for (int i = 1699; i >= 0; --i) {
    char line[64];
    std::snprintf(line, sizeof line, "%-10s%-20s%7d.00\n", ("S" + std::to_string(i)).c_str(),
                  ("Stock " + std::to_string(i)).c_str(), 2000 - i);
    expected += line;
  }
  EXPECT_EQ(read(kTarget), console(expected));
}

}  // namespace
}  // namespace stockscreen::testing
