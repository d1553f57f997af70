// Prices are computed on in Extended, the 80-bit extended format with its 64-bit significand:
// every step rounds there, and a result is rounded to a float only where it is stored in a
// float field.
#include "eval/performance.h"

#include "eval/ranking_key.h"
#include "text/numbers.h"

namespace stockscreen {

void ChangeAverage::add(float change) {
  sum = groupSumIn<Extended>(sum, change);
  ++count;
}

void ChangeAverage::finish() {
  if (defined()) average = groupAverageIn<Extended>(sum, count);
}

bool computeChange(double target, double reference, float& performance) {
  return computeChangeIn<Extended>(target, reference, performance);
}

GroupTable computePerformance(StockTable& table, std::vector<std::size_t>& skipped) {
  GroupTable groups{};

  for (std::size_t i = 0; i < table.stocks.size(); ++i) {
    StockRow& row = table.stocks[i];
    if (row.status != StockStatus::bothQuoted) continue;
    row.targetNumber = parsePrice(row.targetPrice);
    bool ranked =
        computeChange(row.targetNumber, parsePrice(row.referencePrice), row.performance) &&
        startRankingKey(row);
    if (!ranked) {
      row.status = StockStatus::cannotBeRanked;
      skipped.push_back(i);
      continue;
    }
    row.status = StockStatus::ranked;
    int group = groupIndex(row.groupLetter);
    if (group < 0) continue;
    groups[static_cast<std::size_t>(group)].add(row.performance);
  }
  for (ChangeAverage& average : groups) average.finish();

  for (std::size_t i = 0; i < table.stocks.size(); ++i) {
    StockRow& row = table.stocks[i];
    if (row.status != StockStatus::ranked) continue;
    int group = groupIndex(row.groupLetter);
    if (group >= 0 && row.performance < groups[static_cast<std::size_t>(group)].average) {
      row.mark = 'J';
    }
    finishRankingKey(row);
  }
  return groups;
}

}  // namespace stockscreen
