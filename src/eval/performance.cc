// Prices are computed on in Extended, the 80-bit extended format with its 64-bit significand:
// every step rounds there, and a result is rounded to a float only where it is stored in a
// float field.
#include "eval/performance.h"

#include "text/format.h"
#include "text/numbers.h"

namespace stockscreen {

namespace {

constexpr std::size_t kKeyNumberWidth = 13;

}  // namespace

bool computeChange(double target, double reference, float& performance) {
  return computeChangeIn<Extended>(target, reference, performance);
}

namespace {

// Writes the key number of a change into `text` (kFormatBufferBytes long) and returns its length.
std::size_t formatKeyNumber(char* text, float performance) {
  double number = keyValueIn<Extended>(performance);
  return formatFixed(text, number, static_cast<int>(kKeyNumberWidth), 4);
}

// Starts the ranking key of a ranked row: the ranking class, a placeholder for the mark, and
// the key number. Returns false when the key number is wider than its 13 columns, since such a
// change cannot be ranked by comparing texts.
bool startRankingKey(StockRow& row) {
  char text[2 + kFormatBufferBytes] = {row.rankClass, 'N'};
  std::size_t length = formatKeyNumber(text + 2, row.performance);
  if (length > kKeyNumberWidth) return false;
  row.sortKey.assign(text, 2 + length);
  return true;
}

// "%1c%1c%13.4f" of the ranking class, the mark and the key number. A zero first byte, from an
// empty ranking class, ends the key's text.
void finishRankingKey(StockRow& row) {
  if (row.rankClass == 0) {
    row.sortKey.clear();
  } else {
    row.sortKey[1] = row.mark;
  }
}

}  // namespace

std::string keyNumber(float performance) {
  char text[kFormatBufferBytes];
  return std::string(text, formatKeyNumber(text, performance));
}

GroupTable computePerformance(StockTable& table, std::vector<std::size_t>& skipped) {
  GroupTable groups{};

  for (std::size_t i = 0; i < table.stocks.size(); ++i) {
    StockRow& row = table.stocks[i];
    if (!hasBothPrices(row)) continue;
    row.targetNumber = parsePrice(row.targetPrice);
    bool ranked =
        computeChange(row.targetNumber, parsePrice(row.referencePrice), row.performance) &&
        startRankingKey(row);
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
    finishRankingKey(row);
  }
  return groups;
}

}  // namespace stockscreen
