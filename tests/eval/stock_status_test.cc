// What becomes of each stock row, phase by phase: the status the matchings, the performance and
// the ranking note, and the stocks each phase reports as skipped, for every way a stock can
// miss a price.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "eval/code_index.h"
#include "eval/performance.h"
#include "eval/quote_matching.h"
#include "eval/stock_table.h"
#include "report/ranking.h"

namespace stockscreen {
namespace {

TEST(StockStatus, EachPhaseNotesWhatBecameOfTheStock) {
  const struct {
    std::string code;
    const char* reference;  // nullptr: no quote of that day
    const char* target;
    StockStatus status;
    const char* skippedIn;  // the phase that reports the stock, if any
  } cases[] = {
      {"BOTH", "10.00", "12.50", StockStatus::ranked, ""},
      {"WHOLE", "10.00", "12", StockStatus::notReported, ""},
      {"NOREF", nullptr, "12.00", StockStatus::noReferenceQuote, "reference"},
      {"NONE", nullptr, nullptr, StockStatus::noQuotes, "reference"},
      {"NOTGT", "10.00", nullptr, StockStatus::noTargetQuote, "target"},
      {"ZERO", "0.00", "5.00", StockStatus::cannotBeRanked, "performance"},
      // A reference price that reads as a missing one is left out without a message.
      {"NFREF", "Not found!", "5.00", StockStatus::cannotBeRanked, ""},
      {"NFNOT", "Not found!", nullptr, StockStatus::noTargetQuote, ""},
      // A target price that reads so is a price like any other: 0, without decimals.
      {"NFTGT", "10.00", "Not found!", StockStatus::notReported, ""},
  };
  StockTable table;
  for (const auto& c : cases) {
    ListedStock listed{c.code, c.code, 'A', 'B'};
    std::vector<ListedStock> one{listed};
    addStockRows(table.stocks, std::move(one));
    if (c.reference != nullptr) table.referenceQuotes.push_back({c.code, c.reference});
    if (c.target != nullptr) table.targetQuotes.push_back({c.code, c.target});
  }
  CodeIndex codes(table.stocks);
  std::vector<std::size_t> reference, target, performance;
  matchReferencePrices(table, codes, reference);
  LastQuotes last;
  ASSERT_FALSE(findNewStock(table, codes, last));
  matchTargetPrices(table, codes, last, target);
  EXPECT_EQ(table.stocks[0].status, StockStatus::bothQuoted);  // until its change is computed
  computePerformance(table, performance);
  std::vector<std::size_t> ranked = keepRankedRows(table);
  EXPECT_EQ(ranked, (std::vector<std::size_t>{0, 1, 8}));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(table.stocks[i].status, c.status) << c.code;
    auto in = [i](const std::vector<std::size_t>& skipped) {
      return std::find(skipped.begin(), skipped.end(), i) != skipped.end();
    };
    std::string phase = in(reference) ? "reference" : in(target) ? "target" : "";
    if (in(performance)) phase = "performance";
    EXPECT_EQ(phase, c.skippedIn) << c.code;
    EXPECT_EQ(hasReferenceQuote(table.stocks[i]), c.reference != nullptr) << c.code;
    EXPECT_EQ(hasTargetQuote(table.stocks[i]), c.target != nullptr) << c.code;
  }
}

}  // namespace
}  // namespace stockscreen
