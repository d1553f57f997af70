// Prices are computed on in long double, which on x86-64 is the 80-bit extended format with a
// 64-bit significand: every step rounds there, and a result is rounded to a float only where
// it is stored in a float field.
#include "eval/performance.h"

#include <array>
#include <cmath>
#include <limits>

#include "text/format.h"
#include "text/numbers.h"

namespace stockscreen {

static_assert(std::numeric_limits<long double>::digits == 64,
              "price arithmetic needs long double with a 64-bit significand");

namespace {

constexpr std::size_t kKeyNumberWidth = 13;

// The smallest magnitude that rounds to infinity as a float: FLT_MAX plus half its last unit.
constexpr long double kFloatOverflow = 0x1.ffffffp127L;

int groupIndex(char groupLetter) {
  return groupLetter >= 'A' && groupLetter <= 'Z' ? groupLetter - 'A' : -1;
}

}  // namespace

bool computeChange(double target, double reference, float& performance) {
  long double change = (static_cast<long double>(target) / reference - 1.0L) * 100.0L;
  if (!(std::fabs(change) < kFloatOverflow)) return false;
  performance = static_cast<float>(change);
  return true;
}

std::string keyNumber(float performance) {
  char text[kFormatBufferBytes];
  double number = static_cast<double>(static_cast<long double>(performance) + 100.0L);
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
    stats.sum = static_cast<float>(static_cast<long double>(stats.sum) + row.performance);
    ++stats.count;
  }

  for (GroupStatistics& stats : groups) {
    if (stats.count > 0) {
      stats.average = static_cast<float>(static_cast<long double>(stats.sum) /
                                         static_cast<long double>(stats.count));
    }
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
