// The index of stock codes: whole codes byte for byte, zero bytes and blanks included, and the
// first row of every code listed more than once.
#include "eval/code_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stockscreen {
namespace {

// Row i gets codes[i] and is otherwise default, so a code's position in the list is the row number
// the index must return.
std::vector<StockRow> rowsWithCodes(const std::vector<std::string>& codes) {
  std::vector<StockRow> rows(codes.size());
  for (std::size_t i = 0; i < codes.size(); ++i) rows[i].code = codes[i];
  return rows;
}

TEST(CodeIndex, FindsWholeCodesByteForByte) {
  using namespace std::string_literals;
  // KLM stands in rows 1, 5 and 8. The s suffix keeps the zero byte of "AB\0", which a plain
  // literal would lose on becoming a string.
  std::vector<StockRow> rows =
      rowsWithCodes({"AEX", "KLM", "AB", "AB\0"s, "", "KLM", "LONGCODE9", "LONGCODE", "KLM"});
  CodeIndex codes(rows);
  const struct {
    std::string code;
    std::size_t row;
  } cases[] = {
      {"AEX", 0},
      {"KLM", 1},
      {"AB", 2},
      {"AB\0"s, 3},
      {"", 4},
      {"LONGCODE9", 6},
      {"LONGCODE", 7},
      {"KLM ", CodeIndex::kNoRow},
      {"klm", CodeIndex::kNoRow},
      {"A", CodeIndex::kNoRow},
      {"LONGCODE9 ", CodeIndex::kNoRow},
  };
  for (const auto& c : cases) EXPECT_EQ(codes.find(c.code), c.row) << c.code;
  // Rows 5 and 8 repeat KLM and map to row 1.
  const std::vector<std::size_t> firstRows = {0, 1, 2, 3, 4, 1, 6, 7, 1};
  for (std::size_t row = 0; row < rows.size(); ++row) {
    EXPECT_EQ(codes.firstRowOf(row), firstRows[row]) << row;
  }
}

TEST(CodeIndex, TriesTheNextRowFirst) {
  std::vector<StockRow> rows = rowsWithCodes({"A", "B", "A", "C", "D"});
  CodeIndex codes(rows);
  // Codes in list order, out of it, unknown and listed twice: always the first row of a code.
  const struct {
    std::string code;
    // `next` is the hint after the call: one past the row that matched, unchanged for an unknown
    // code. In the third step row 2 matches A, so the hint becomes 3 though the answer is row 0.
    std::size_t row, next;
  } steps[] = {
      {"A", 0, 1},
      {"B", 1, 2},
      {"A", 0, 3},
      {"C", 3, 4},
      {"D", 4, 5},
      {"D", 4, 5},
      {"X", CodeIndex::kNoRow, 5},
      {"B", 1, 2},
      {"A", 0, 3},
      {"B", 1, 2},
      {"", CodeIndex::kNoRow, 2},
  };
  std::size_t next = 0;
  for (const auto& step : steps) {
    // The second D starts with hint 5, past the last row, and must still be found.
    EXPECT_EQ(codes.findFrom(next, step.code), step.row) << step.code;
    EXPECT_EQ(next, step.next) << step.code;
  }
}

TEST(CodeIndex, IndexesLargeLists) {
  std::vector<std::string> list;
  // Rows 30000 to 49999 repeat S0 to S19999, so the first row of row i's code is i % 30000.
  for (int i = 0; i < 50000; ++i) list.push_back("S" + std::to_string(i % 30000));
  std::vector<StockRow> rows = rowsWithCodes(list);
  CodeIndex codes(rows);
  for (int i = 0; i < 50000; ++i) {
    ASSERT_EQ(codes.firstRowOf(static_cast<std::size_t>(i)), static_cast<std::size_t>(i % 30000));
  }
  EXPECT_EQ(codes.find("S29999"), 29999u);
  EXPECT_EQ(codes.find("S30000"), CodeIndex::kNoRow);
  EXPECT_EQ(CodeIndex(std::vector<StockRow>()).find("AEX"), CodeIndex::kNoRow);
}

}  // namespace
}  // namespace stockscreen
