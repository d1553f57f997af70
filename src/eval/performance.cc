// Prices are computed on in Extended, the 80-bit extended format with its 64-bit significand:
// every step rounds there, and a result is rounded to a float only where it is stored in a
// float field.
#include "eval/performance.h"

#include <array>

#include "text/format.h"
#include "text/numbers.h"

namespace stockscreen {

namespace {

constexpr std::size_t kKeyNumberWidth = 13;

int groupIndex(char groupLetter) {
  return groupLetter >= 'A' && groupLetter <= 'Z' ? groupLetter - 'A' : -1;
}

}  // namespace

bool computeChange(double target, double reference, float& performance) {
  return computeChangeIn<Extended>(target, reference, performance);
}

std::string keyNumber(float performance) {
  char text[kFormatBufferBytes];
  double number = keyValueIn<Extended>(performance);
  std::size_t length = formatFixed(text, number, static_cast<int>(kKeyNumberWidth), 4);
  return std::string(text, length);
}

void computePerformance(StockTable& table, std::vector<std::size_t>& skipped) {
  std::array<GroupStatistics, 26> groups{};

  for (std::size_t i = 0; i < table.stocks.size(); ++i) {
    StockRow& row = table.stocks[i];
    if (!hasBothPrices(row)) continue;
    bool ranked =
        computeChange(parsePrice(row.targetPrice), parsePrice(row.referencePrice), row.performance);
    if (ranked) {
      row.sortKey = keyNumber(row.performance);  // class and mark are put before it below
      ranked = row.sortKey.size() <= kKeyNumberWidth;
    }
    if (!ranked) {
      row.referencePrice = kNotFound;
      skipped.push_back(i);
      continue;
    }
    int group = groupIndex(row.groupLetter);
    if (group < 0) continue;
    GroupStatistics& stats = groups[static_cast<std::size_t>(group)];
    stats.sum = groupSumIn<Extended>(stats.sum, row.performance);
    ++stats.count;
  }

  for (GroupStatistics& stats : groups) {
    if (stats.count > 0) stats.average = groupAverageIn<Extended>(stats.sum, stats.count);
  }

  for (std::size_t i = 0; i < table.stocks.size(); ++i) {
    StockRow& row = table.stocks[i];
    if (!hasBothPrices(row)) continue;
    int group = groupIndex(row.groupLetter);
    if (group >= 0 && row.performance < groups[static_cast<std::size_t>(group)].average) {
      row.mark = 'J';
    }
    // "%1c%1c%13.4f": a zero first byte, from an empty ranking class, ends the key's text.
    if (row.rankClass == 0) {
      row.sortKey.clear();
    } else {
      const char prefix[] = {row.rankClass, row.mark};
      row.sortKey.insert(0, prefix, 2);
    }
  }
}

}  // namespace stockscreen
