#include "eval/followup.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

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

}  // namespace
}  // namespace stockscreen
