#include "eval/followup.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "eval/performance.h"
#include "text/numbers.h"

namespace stockscreen {
namespace {

// A table of one ranked stock, unmarked, whose target price converts to `price`.
StockTable oneRankedStock(double price) {
  StockTable table;
  StockRow row;
  row.status = StockStatus::ranked;
  row.targetNumber = price;
  table.stocks.push_back(row);
  return table;
}

// A day's target prices are kept small; each one followed to the last day gives the change that
// the price itself gives, whatever the price: short decimals, those of no short form, the
// extremes and the signs.
TEST(Followup, FollowsEveryPriceFromTheVeryDoubleOfItsDay) {
  const double prices[] = {
      61.73,
      10,
      0.01,
      1234567.89,
      0.1 + 0.2,
      26843545.5,
      26843.5456,
      268435456,
      2.5e-5,
      1.000000001,
      0.123456789,
      1e-300,
      1e300,
      5e-324,
      DBL_MAX,
      -5,
      -0.0,
      0.0,
      std::numeric_limits<double>::infinity(),
      decimalQuotient(99999999999, 9),
      decimalQuotient(268435455, 9),
      std::nextafter(61.73, 100.0),
  };
  const double lastPrices[] = {7, 61.73, 1e-300};
  for (double last : lastPrices) {
    for (double price : prices) {
      Followup followup;
      followup.addDay(oneRankedStock(price), 19980302, 19970301);
      followup.addDay(oneRankedStock(last), 19980303, 19970301);
      const FollowupLine line = followup.line(0);
      float change = 0;
      if (!computeChange(last, price, change)) {
        EXPECT_EQ(line.unmarkedFollowup.count, 0u) << price;
        continue;
      }
      EXPECT_EQ(line.unmarkedFollowup.count, 1u) << price;
      EXPECT_EQ(std::bit_cast<std::uint32_t>(line.unmarkedFollowup.sum),
                std::bit_cast<std::uint32_t>(change))
          << price << " to " << last;
    }
  }
}

// A table of ranked, unmarked stocks of these codes and target prices.
StockTable rankedStocks(const std::vector<std::pair<std::string, double>>& stocks) {
  StockTable table;
  for (const auto& [code, price] : stocks) {
    table.stocks.push_back(oneRankedStock(price).stocks.front());
    table.stocks.back().code = code;
  }
  return table;
}

// Each stock is followed by its code to the last day, whatever the rows of the stock list the
// days read: a list replaced by one of another order, or without the stock, or with it twice.
TEST(Followup, FollowsEachStockByItsCodeWhateverTheRowsOfItsDays) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, double>> last;
    std::size_t followed;
    float sum;  // of the followed changes, in the first day's row order
  } cases[] = {
      {"the same list", {{"A", 20}, {"B", 15}}, 2, 100.0f + 50.0f},
      {"swapped", {{"B", 15}, {"A", 20}}, 2, 100.0f + 50.0f},
      {"A gone", {{"C", 1}, {"B", 15}}, 1, 50.0f},
      {"B twice", {{"B", 15}, {"A", 20}, {"B", 15}}, 2, 100.0f + 50.0f},
      {"none of them", {{"C", 1}}, 0, 0.0f},
  };
  for (const auto& c : cases) {
    Followup followup;
    followup.addDay(rankedStocks({{"A", 10}, {"B", 10}}), 19980302, 19970301);
    followup.addDay(rankedStocks(c.last), 19980303, 19970301);
    followup.pairWithLastDay();
    const FollowupLine line = followup.line(0);
    EXPECT_EQ(line.unmarkedFollowup.count, c.followed) << c.what;
    EXPECT_EQ(line.unmarkedFollowup.sum, c.sum) << c.what;
  }
}

}  // namespace
}  // namespace stockscreen
