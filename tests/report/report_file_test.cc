// The report's lines: a price of plain digits printed from its text, held against the general
// rule, formatFixed() of the converted price at the report's decimals.
#include "report/report_file.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/format.h"
#include "text/numbers.h"

namespace stockscreen {
namespace {

// The report line of a row whose price is `price`, as the general rule prints it.
std::string lineByTheRule(const std::string& price) {
  int decimals = reportDecimals(price);
  if (decimals == 0) return "";
  char number[kFormatBufferBytes];
  std::size_t length = formatFixed(number, parsePrice(price), 8 + decimals, decimals);
  return "CODE      Name                " + std::string(number, length) + "\r\n";
}

// Texts of plain digits (and some just beside them: leading zeros, five decimals, sixteen
// digits), as ranked rows; each line must be the one the general rule prints.
TEST(ReportFile, PrintsAPriceOfPlainDigitsAsItsNumberWould) {
  std::mt19937 random(43);
  std::vector<std::string> prices = {
      "0.05",   "0.0", "00.5", "12.5", "1.005", "2.675", "999999999999.9997", "123456789012345.5",
      "7.12345"};
  for (int i = 0; i < 4000; ++i) {
    std::string price = random() % 8 == 0 ? "0" : std::to_string(random() % 1000000);
    if (random() % 4 == 0) price += std::to_string(random() % 100000000);
    price += '.';
    for (unsigned k = 1 + random() % 5; k > 0; --k) price += static_cast<char>('0' + random() % 10);
    prices.push_back(price);
  }
  for (const std::string& price : prices) {
    StockTable table;
    StockRow& row = table.stocks.emplace_back();
    row.code = "CODE";
    row.name = "Name";
    row.targetPrice = price;
    row.targetNumber = parsePrice(price);
    row.status = StockStatus::ranked;
    EXPECT_EQ(reportText(table, {0}), lineByTheRule(price)) << price;
  }
}

}  // namespace
}  // namespace stockscreen
