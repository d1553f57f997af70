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
      followup.keep(Followup::take(oneRankedStock(price), 19980302, 19970301));
      followup.keep(Followup::take(oneRankedStock(last), 19980303, 19970301));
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

// A stock row of a day with its status, its mark and its target price text, converted as a
// ranked row's is.
StockRow stockRow(StockStatus status, const char* targetPrice, char mark = 'N') {
  StockRow row;
  row.status = status;
  row.targetPrice = targetPrice;
  if (isRanked(row)) row.targetNumber = parsePrice(targetPrice);
  row.mark = mark;
  return row;
}

// A stock ranked on a day is followed when the last day has its quote, whatever became of it
// there, and each one from its own prices, whether they have a short decimal form or not.
TEST(Followup, FollowsEachStockRankedOnTheDayAndQuotedOnTheLastDay) {
  using enum StockStatus;
  struct Case {
    const char* what;
    std::vector<StockRow> day, last;  // by stock-list row
    std::vector<bool> followed;
  };
  const Case cases[] = {
      {"quoted on the last day without a reference quote",
       {stockRow(ranked, "10"), stockRow(ranked, "20", 'J'), stockRow(ranked, "30")},
       {stockRow(ranked, "11"), stockRow(noReferenceQuote, "25"), stockRow(noReferenceQuote, "3")},
       {true, true, true}},
      {"quoted on the last day, with no change ranked there or no report line",
       {stockRow(ranked, "10"), stockRow(notReported, "20", 'J')},
       {stockRow(cannotBeRanked, "12"), stockRow(notReported, "18.12345")},
       {true, true}},
      {"without a quote on the last day",
       {stockRow(ranked, "10"), stockRow(ranked, "20", 'J'), stockRow(ranked, "30"),
        stockRow(ranked, "40")},
       {stockRow(noTargetQuote, "Not found!"), stockRow(noQuotes, "Not found!"),
        stockRow(listed, "Not found!"), stockRow(ranked, "44")},
       {false, false, false, true}},
      {"not ranked on the day",
       {stockRow(noReferenceQuote, "10"), stockRow(cannotBeRanked, "20"),
        stockRow(noTargetQuote, "Not found!"), stockRow(ranked, "40", 'J')},
       {stockRow(ranked, "11"), stockRow(ranked, "22"), stockRow(ranked, "33"),
        stockRow(ranked, "44")},
       {false, false, false, true}},
      {"two prices of no short decimal form",
       {stockRow(ranked, "0.0017605633"), stockRow(ranked, "1.2500000001", 'J')},
       {stockRow(ranked, "1.25"), stockRow(ranked, "1.25")},
       {true, true}},
      {"prices of no short decimal form around short ones",
       {stockRow(ranked, "0.1234567891"), stockRow(ranked, "61.73"),
        stockRow(ranked, "9.8765432101", 'J'), stockRow(ranked, "7"),
        stockRow(ranked, "26843545.61", 'J')},
       {stockRow(ranked, "1"), stockRow(ranked, "2"), stockRow(ranked, "3"), stockRow(ranked, "4"),
        stockRow(ranked, "5")},
       {true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    StockTable day, last;
    day.stocks = c.day;
    last.stocks = c.last;
    Followup followup;
    followup.keep(Followup::take(day, 19980302, 19970301));
    followup.keep(Followup::take(last, 19980303, 19970301));
    ChangeAverage marked, unmarked;
    for (std::size_t i = 0; i < c.followed.size(); ++i) {
      if (!c.followed[i]) continue;
      float change = 0;
      ASSERT_TRUE(computeChange(parsePrice(c.last[i].targetPrice), parsePrice(c.day[i].targetPrice),
                                change))
          << c.what;
      (c.day[i].mark == 'J' ? marked : unmarked).add(change);
    }
    const FollowupLine line = followup.line(0);
    EXPECT_EQ(line.markedFollowup.count, marked.count) << c.what;
    EXPECT_EQ(line.unmarkedFollowup.count, unmarked.count) << c.what;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(line.markedFollowup.sum),
              std::bit_cast<std::uint32_t>(marked.sum))
        << c.what;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(line.unmarkedFollowup.sum),
              std::bit_cast<std::uint32_t>(unmarked.sum))
        << c.what;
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
    followup.keep(Followup::take(rankedStocks({{"A", 10}, {"B", 10}}), 19980302, 19970301));
    followup.keep(Followup::take(rankedStocks(c.last), 19980303, 19970301));
    followup.pairWithLastDay();
    const FollowupLine line = followup.line(0);
    EXPECT_EQ(line.unmarkedFollowup.count, c.followed) << c.what;
    EXPECT_EQ(line.unmarkedFollowup.sum, c.sum) << c.what;
  }
}

// The days of a range in their turns: each day that wrote its report is kept, or gives the
// follow-up up (it could not be kept), or the follow-up lets go before a day that needs its
// memory. The first and last dates are those of the days that wrote their reports, kept or not;
// once given up or let go, nothing of the days is held and no day is kept any more.
TEST(Followup, TheDaysInTheirTurnsKeepGiveUpOrLetGoTheFollowup) {
  enum class Step { keep, giveUp, letGo };
  struct Turn {
    Step step;
    std::uint32_t date;  // of a day kept or given up
  };
  const struct {
    const char* what;
    std::vector<Turn> turns;
    bool empty, complete, holdsDays;
    std::uint32_t first, last;
    std::size_t days;
  } cases[] = {
      {"no day", {}, true, true, false, 0, 0, 0},
      {"one day kept", {{Step::keep, 19980302}}, false, true, true, 19980302, 19980302, 1},
      {"three days kept",
       {{Step::keep, 19980302}, {Step::keep, 19980303}, {Step::keep, 19980305}},
       false,
       true,
       true,
       19980302,
       19980305,
       3},
      {"given up on the second day",
       {{Step::keep, 19980302}, {Step::giveUp, 19980303}, {Step::keep, 19980304}},
       false,
       false,
       false,
       19980302,
       19980304,
       0},
      {"given up on the first day",
       {{Step::giveUp, 19980302}, {Step::keep, 19980303}},
       false,
       false,
       false,
       19980302,
       19980303,
       0},
      {"let go before a day, which then wrote its report",
       {{Step::keep, 19980302}, {Step::letGo, 0}, {Step::keep, 19980303}},
       false,
       false,
       false,
       19980302,
       19980303,
       0},
      {"let go before the first day, which wrote no report",
       {{Step::letGo, 0}},
       true,
       false,
       false,
       0,
       0,
       0},
      {"let go before the first day, then days that wrote their reports",
       {{Step::letGo, 0}, {Step::keep, 19980303}, {Step::giveUp, 19980304}},
       false,
       false,
       false,
       19980303,
       19980304,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Followup followup;
    for (const Turn& turn : c.turns) {
      switch (turn.step) {
        case Step::keep:
          followup.keep(Followup::take(rankedStocks({{"A", 10}, {"B", 20}}), turn.date, 19970301));
          break;
        case Step::giveUp:
          followup.giveUp(turn.date);
          break;
        case Step::letGo:
          followup.letGo();
          break;
      }
    }
    EXPECT_EQ(followup.empty(), c.empty);
    EXPECT_EQ(followup.complete(), c.complete);
    EXPECT_EQ(followup.holdsDays(), c.holdsDays);
    EXPECT_EQ(followup.firstDate(), c.first);
    EXPECT_EQ(followup.lastDate(), c.last);
    EXPECT_EQ(followup.dayCount(), c.days);
    followup.pairWithLastDay();
    for (std::size_t k = 0; k < followup.dayCount(); ++k) {
      // Every day follows the same two stocks to the last day, at the same prices: no change.
      const FollowupLine line = followup.line(k);
      EXPECT_EQ(line.followupDate, c.last);
      EXPECT_EQ(line.unmarkedFollowup.count, 2u);
      EXPECT_EQ(line.unmarkedFollowup.sum, 0.0f);
    }
  }
}

// Paired with the last day, the days of each other stock list follow their stocks by their codes
// to the last day kept, those of its own list by their rows.
TEST(Followup, PairingWithTheLastDayFollowsEachListToTheLastDayKept) {
  Followup followup;
  followup.keep(Followup::take(rankedStocks({{"A", 10}, {"B", 10}}), 19980302, 19970301));
  followup.keep(Followup::take(rankedStocks({{"B", 20}, {"A", 15}}), 19980303, 19970301));
  followup.keep(Followup::take(rankedStocks({{"C", 1}, {"A", 20}}), 19980304, 19970301));
  followup.pairWithLastDay();
  float fromFifteen = 0;
  ASSERT_TRUE(computeChange(20, 15, fromFifteen));
  const struct {
    std::size_t count;  // A alone is quoted on the last day, and C on its own day
    float sum;
  } expected[] = {{1, 100.0f}, {1, fromFifteen}, {2, 0.0f}};
  ASSERT_EQ(followup.dayCount(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    const FollowupLine line = followup.line(k);
    EXPECT_EQ(line.followupDate, 19980304u) << k;
    EXPECT_EQ(line.unmarkedFollowup.count, expected[k].count) << k;
    EXPECT_EQ(line.unmarkedFollowup.sum, expected[k].sum) << k;
  }
}

// The picks a follow-up hands on, as the picks file would take them.
class PickRecorder final : public PickSink {
 public:
  void take(PickedDay&& day) override {
    PickReader reader(day);
    for (std::size_t k = 0; k < reader.count(); ++k) {
      const Pick& pick = reader.pick(k);
      std::string text = std::to_string(pick.date) + " " + std::string(pick.code);
      for (std::size_t h = 0; h < pick.horizonCount; ++h) {
        text += " " + std::to_string(pick.horizons[h].date) + ":" +
                std::string(pick.horizons[h].priceText);
      }
      picks.push_back(text);
    }
  }
  std::vector<std::string> picks;
};

// A horizon that falls on a day kept is followed by code from that day's prices, whatever the
// rows of the stock list it read, as the follow-up to the last day is; each pick is handed on
// with its price text there once its horizons are followed, the last day's at the end, when its
// horizon lies past the trading days.
TEST(Followup, FollowsAHorizonByCodeOnTheDayItFallsOn) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, double>> next;
    std::size_t followed;
    float sum;  // of the followed changes, in the first day's row order
    std::vector<std::string> picks;
  } cases[] = {
      {"the same list",
       {{"A", 20}, {"B", 15}},
       2,
       100.0f + 50.0f,
       {"19980302 A 19980303:20", "19980302 B 19980303:15"}},
      {"swapped",
       {{"B", 15}, {"A", 20}},
       2,
       100.0f + 50.0f,
       {"19980302 A 19980303:20", "19980302 B 19980303:15"}},
      {"A gone",
       {{"C", 1}, {"B", 15}},
       1,
       50.0f,
       {"19980302 A 19980303:", "19980302 B 19980303:15"}},
      {"none of them", {{"C", 1}}, 0, 0.0f, {"19980302 A 19980303:", "19980302 B 19980303:"}},
  };
  for (const auto& c : cases) {
    PickRecorder recorder;
    Followup followup;
    Horizons horizons;
    horizons.days = {1};
    horizons.count = 1;
    followup.followTo({19980302, 19980303}, horizons, &recorder);
    StockTable first = rankedStocks({{"A", 10}, {"B", 10}});
    StockTable next = rankedStocks(c.next);
    for (StockTable* table : {&first, &next}) {
      for (StockRow& row : table->stocks) {
        row.targetPrice = std::to_string(static_cast<long>(row.targetNumber));
      }
    }
    followup.keep(followup.take(first, {}, {0, 1}, 19980302, 19970301));
    std::vector<std::size_t> ranked(next.stocks.size());
    for (std::size_t i = 0; i < ranked.size(); ++i) ranked[i] = i;
    followup.keep(followup.take(next, {}, ranked, 19980303, 19970301));
    EXPECT_EQ(recorder.picks, c.picks) << c.what;
    followup.finishHorizons();
    ASSERT_EQ(recorder.picks.size(), c.picks.size() + c.next.size()) << c.what;
    EXPECT_EQ(recorder.picks.back(), "19980303 " + c.next.back().first + " 0:") << c.what;
    followup.pairWithLastDay();
    const FollowupLine line = followup.line(0);
    ASSERT_EQ(line.horizonCount, 1u);
    const HorizonFollowup& horizon = line.horizons[0];
    EXPECT_EQ(horizon.date, 19980303u) << c.what;
    EXPECT_EQ(horizon.unmarked.count, c.followed) << c.what;
    EXPECT_EQ(horizon.unmarked.sum, c.sum) << c.what;
    EXPECT_EQ(horizon.unmarked.count, line.unmarkedFollowup.count) << c.what;
    EXPECT_EQ(horizon.marked.count, 0u) << c.what;
    EXPECT_EQ(line.followupTradingDays, 1u);
    EXPECT_EQ(followup.line(1).horizons[0].date, 0u) << c.what;
  }
}

}  // namespace
}  // namespace stockscreen
