#include "eval/performance.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "eval/ranking_key.h"
#include "text/numbers.h"

namespace stockscreen {
namespace {

// Each pair was picked so that (target / reference - 1) x 100 lies so close to the midpoint of
// two floats that rounding each step to a double, or computing in float, stores another value.
TEST(Performance, RoundsEachStepToExtendedPrecision) {
  const struct {
    double target, reference;
    float extended, inDouble;
  } cases[] = {
      {649.25858820076, 564.72, 14.9700012f, 14.9700003f},
      {120.58825091362, 239.5, -49.6499977f, -49.6500015f},
      {630.9495048666, 729, -13.4499998f, -13.4499989f},
      {530.093934612, 523.86, 1.19000006f, 1.19000018f},
      {1482.8172832901, 550.66, 169.280014f, 169.279999f},
  };
  for (const auto& c : cases) {
    float performance = 0;
    ASSERT_TRUE(computeChange(c.target, c.reference, performance));
    EXPECT_EQ(performance, c.extended) << c.target << " / " << c.reference;
    EXPECT_NE(performance, c.inDouble);
    EXPECT_NE(performance,
              (static_cast<float>(c.target) / static_cast<float>(c.reference) - 1) * 100.0f);
  }
}

// Pairs whose change with each step rounded to 64 bits lies exactly on the midpoint between two
// floats and so goes to the even one, while steps of 113 bits (IEEE quad) or 53 bits (double)
// land beside the midpoint and store a neighbour. In the first five the exact change is the
// midpoint itself; in the others the 64-bit rounding puts it there.
TEST(Performance, KeepsChangesOnAFloatMidpoint) {
  const struct {
    const char *target, *reference;
    float extended, quad, inDouble;
  } cases[] = {
      {"77.462278008461", "62.50", 23.9396439f, 23.9396458f, 23.9396458f},
      {"7045.9773209095", "3903.75", 80.4925385f, 80.4925308f, 80.4925308f},
      {"7469.1115462780", "6125.00", 21.9446793f, 21.9446774f, 21.9446774f},
      {"2375.4536460042", "2856.25", -16.8331337f, -16.8331318f, -16.8331318f},
      {"2087.1081366539", "1077.50", 93.6991272f, 93.6991348f, 93.6991348f},
      {"318.18427983284", "173.61", 83.2753143f, 83.275322f, 83.2753143f},
      {"252.08", "136.32525149188", 84.9107208f, 84.9107132f, 84.9107132f},
      {"68.30", "41.581767859863", 64.2546844f, 64.2546844f, 64.2546768f},
      {"40.12", "24.304928598901", 65.069397f, 65.0694046f, 65.0694046f},
      {"978.11", "557.75609121338", 75.3651886f, 75.365181f, 75.3651886f},
  };
  for (const auto& c : cases) {
    double target = parsePrice(c.target), reference = parsePrice(c.reference);
    float performance = 0, software = 0;
    ASSERT_TRUE(computeChange(target, reference, performance));
    ASSERT_TRUE(computeChangeIn<SoftExtended>(target, reference, software));
    EXPECT_EQ(performance, c.extended) << c.target << " / " << c.reference;
    EXPECT_EQ(software, c.extended) << c.target << " / " << c.reference;
    EXPECT_TRUE(c.extended != c.quad || c.extended != c.inDouble);
    if (FLT_EVAL_METHOD == 0) {  // the x87 computes the double expression in 64 bits
      EXPECT_EQ(static_cast<float>((target / reference - 1) * 100), c.inDouble);
    }
    if (LDBL_MANT_DIG == 113) {
      EXPECT_EQ(static_cast<float>((static_cast<long double>(target) / reference - 1) * 100),
                c.quad);
    }
  }
}

TEST(Performance, KeyNumberIsThePerformancePlusHundred) {
  EXPECT_EQ(detail::keyNumber(25.0f), "     125.0000");
  EXPECT_EQ(detail::keyNumber(-100.0f), "       0.0000");
  EXPECT_EQ(detail::keyNumber(14.9700012f), "     114.9700");
  EXPECT_EQ(detail::keyNumber(99999896.0f), "99999996.0000");  // floats are 8 apart there
}

struct Stock {
  std::string code;
  char rankClass, groupLetter;
  std::string reference, target;
};

struct Result {
  std::vector<std::string> keys;  // one per stock, "-" for a stock left out
  std::vector<std::size_t> skipped;
};

Result compute(const std::vector<Stock>& stocks) {
  StockTable table;
  for (const Stock& s : stocks) {
    StockRow row;
    row.code = s.code;
    row.name = s.code;
    row.rankClass = s.rankClass;
    row.groupLetter = s.groupLetter;
    row.referencePrice = s.reference;
    row.targetPrice = s.target;
    row.status = s.reference == kNotFound ? StockStatus::noReferenceQuote : StockStatus::bothQuoted;
    table.stocks.push_back(row);
  }
  Result result;
  computePerformance(table, result.skipped);
  for (const StockRow& row : table.stocks) {
    result.keys.push_back(isRanked(row) ? rankingKeyText(row) : "-");
  }
  return result;
}

TEST(Performance, MarksStocksBelowTheirGroupAverage) {
  Result r = compute({
      {"UP25", 'A', 'C', "10.00", "12.50"},  // alone in group C: equals its average
      {"LOW", 'A', 'B', "10.00", "10.00"},   // group B: 0, 10, 20 gives average 10
      {"MID", 'B', 'B', "10.00", "11.00"},   // equal to the average keeps N
      {"HIGH", 'A', 'B', "10.00", "12.00"},
      {"LOWER", 'A', 'b', "10.00", "5.00"},               // lower case: in no group
      {"NOCLS", 0, 'B', "10.00", "11.00"},                // empty class: empty key
      {"NEW", 'A', 'B', std::string(kNotFound), "1.00"},  // no reference quote: untouched
      {"DOWN", 'A', 'D', "10.00", "9.50"},  // alone in group D with a loss: not below itself
  });
  EXPECT_EQ(r.keys, (std::vector<std::string>{"AN     125.0000", "AJ     100.0000",
                                              "BN     110.0000", "AN     120.0000",
                                              "AN      50.0000", "", "-", "AN      95.0000"}));
  EXPECT_TRUE(r.skipped.empty());
}

TEST(Performance, LeavesOutWhatCannotBeRanked) {
  // Group B holds 0 and 20 besides the stocks left out: its average stays 10, so LOW is "J".
  Result r = compute({
      {"LOW", 'A', 'B', "10.00", "10.00"},
      {"ZERO", 'A', 'B', "0.00", "10.00"},  // division by zero
      {"NAN", 'A', 'B', "10.00", "nan"},
      {"INFS", 'A', 'B', "inf", "INFINITY"},  // inf / inf
      {"TGTINF", 'A', 'B', "10.00", "1e400"},
      {"HUGE", 'A', 'B', "1e-300", "1e300"},     // beyond a float
      {"WIDE", 'A', 'B', "1.00", "1000000.00"},  // key number 100000000.0000
      {"HIGH", 'A', 'B', "10.00", "12.00"},
      {"REFINF", 'A', 'C', "inf", "10.00"},     // 10 / inf - 1: -100 is rankable
      {"EDGE", 'A', 'C', "1.00", "999999.98"},  // stored as 99999896: key still fits
  });
  EXPECT_EQ(r.keys,
            (std::vector<std::string>{"AJ     100.0000", "-", "-", "-", "-", "-", "-",
                                      "AN     120.0000", "AJ       0.0000", "AN99999996.0000"}));
  EXPECT_EQ(r.skipped, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6}));
}

// One reference price spelt with 12 and with 16 digits converts to one double on every
// processor, so the two stocks share one change, just above the float midpoint 10.0000014,
// and neither falls below their group's average. A conversion rounded twice (on the x87)
// stores the 12-digit spelling one double higher, its change one float lower, and marks it.
TEST(Performance, OneReferencePriceInTwoSpellingsGivesOneChange) {
  Result r = compute({
      {"SHORT", 'A', 'B', "731673.510037", "804840.87150737352"},
      {"LONG", 'A', 'B', "731673.5100370000", "804840.87150737352"},
  });
  EXPECT_EQ(r.keys, (std::vector<std::string>{"AN     110.0000", "AN     110.0000"}));
  float change = 0;
  ASSERT_TRUE(computeChange(parsePrice("804840.87150737352"), parsePrice("731673.510037"), change));
  EXPECT_EQ(change, 10.0000019f);
}

}  // namespace
}  // namespace stockscreen
