// The stock list loader and its trimming: the fixed columns of each line as they stand.
#include "input/stock_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_files.h"

namespace stockscreen {
namespace {

// Uses EXPECT rather than ASSERT because a function that returns a value can't contain ASSERT: a
// failed open or load is recorded, and the caller still gets whatever was loaded.
std::vector<ListedStock> loadTrimmed(const std::string& bytes) {
  testing::TempDir dir;
  testing::writeFile(dir.file("AANDELEN.LST"), bytes);
  LineReader reader;
  EXPECT_TRUE(reader.open(dir.file("AANDELEN.LST").c_str()));
  std::vector<ListedStock> stocks;
  EXPECT_EQ(loadStockList(reader, stocks), ReadResult::done);
  // Trimming works in place after the load, so a line is accepted or rejected on its bytes as
  // read; a class of one tab is accepted first and becomes 0 here.
  trimStockList(stocks);
  return stocks;
}

// Columns 1-45 of a line: code, name and 15 unused bytes.
std::string head(const std::string& code, const std::string& name) {
  // The code may have at most 10 characters: the subtraction is unsigned, and a longer code would
  // wrap to a huge count. "ABN" gets 7 blanks, so the name starts in column 11.
  std::string line = code + std::string(10 - code.size(), ' ') + name;
  // Pads to exactly 45 bytes, so what a case appends starts in column 46: in "A    B" the class A
  // is column 46 and the group B column 51.
  line.resize(45, ' ');
  return line;
}

TEST(StockList, TakesColumnsByLineLength) {
  const struct {
    const char* what;
    // Cases with a zero byte give the string's length explicitly, as a plain literal would end at
    // that byte.
    std::string line;
    bool accepted;
    std::string code, name;
    // 0 stands for no letter. "A   \r\n" makes 51 bytes, but with CR LF read as LF only 50, so
    // column 51 is missing and the group is 0.
    char rankClass, groupLetter;
  } cases[] = {
      {"long form", head("ABN", "ABN AMRO") + "A    B\n", true, "ABN", "ABN AMRO", 'A', 'B'},
      {"columns 31-45 are not part of the name",
       head("ABN", "ABN AMRO").replace(30, 15, "unused 31 to 45") + "A    B\n", true, "ABN",
       "ABN AMRO", 'A', 'B'},
      {"a name of 20 characters", head("ABN", "Twenty characters 20") + "A    B\n", true, "ABN",
       "Twenty characters 20", 'A', 'B'},
      {"group letter beyond column 51 ignored", head("ABN", "X") + "A    BCD\n", true, "ABN", "X",
       'A', 'B'},
      {"45 bytes and LF: LF is the class", head("ABN", "X") + "\n", true, "ABN", "X", '\n', 0},
      {"45 bytes without LF: too short", head("ABN", "X"), false, "", "", 0, 0},
      {"short form, no group", head("ABN", "X") + "A  \n", true, "ABN", "X", 'A', 0},
      {"50 bytes and LF: LF is the group", head("ABN", "X") + "A    \n", true, "ABN", "X", 'A',
       '\n'},
      {"51 bytes without LF", head("ABN", "X") + "A    B", true, "ABN", "X", 'A', 'B'},
      {"blank class and group trim to empty", head("ABN", "X") + "\t    \t\n", true, "ABN", "X", 0,
       0},
      {"leading blanks stay in the code", head("  KPN", "KPN") + "B    C\n", true, "  KPN", "KPN",
       'B', 'C'},
      {"tabs and blanks trimmed, CR and FF kept", head("AB\t \f", "N\r \t") + "A    B\n", true,
       "AB\t \f", "N\r", 'A', 'B'},
      {"CR LF reads as LF", head("ABN", "X") + "A   \r\n", true, "ABN", "X", 'A', 0},
      {"a zero byte ends the line: short form", head("ABN", "X") + std::string("A\0   B\n", 7),
       true, "ABN", "X", 'A', 0},
      {"a zero byte ends the line: too short", std::string("ABN\0", 4) + head("", "X") + "A    B\n",
       false, "", "", 0, 0},
      {"empty line", "\n", false, "", "", 0, 0},
  };
  for (const auto& c : cases) {
    std::vector<ListedStock> stocks = loadTrimmed(c.line);
    // Must stop the test on a mismatch, since stocks[0] is read below.
    ASSERT_EQ(stocks.size(), c.accepted ? 1u : 0u) << c.what;
    if (!c.accepted) continue;
    EXPECT_EQ(stocks[0].code, c.code) << c.what;
    EXPECT_EQ(stocks[0].name, c.name) << c.what;
    EXPECT_EQ(stocks[0].rankClass, c.rankClass) << c.what;
    EXPECT_EQ(stocks[0].groupLetter, c.groupLetter) << c.what;
  }
}

TEST(StockList, KeepsEveryAcceptedLineInOrderWithDuplicates) {
  std::string bytes;
  for (int i = 0; i < 600; ++i) {
    // Each code comes twice, 300 accepted lines apart.
    bytes += head("S" + std::to_string(i % 300), "Stock") + "A    B\n";
    bytes += "short line\n";
  }
  std::vector<ListedStock> stocks = loadTrimmed(bytes);
  ASSERT_EQ(stocks.size(), 600u);
  // The codes start over between 299 and 300; merged duplicates or entries for the short lines
  // would shift these positions.
  EXPECT_EQ(stocks[299].code, "S299");
  EXPECT_EQ(stocks[300].code, "S0");
}

}  // namespace
}  // namespace stockscreen
