// The ranked rows are sorted by their keys packed as 128-bit numbers (ranking_key.h), which
// orders them as the byte-wise comparison of the key texts does.
#include "report/ranking.h"

#include <algorithm>

#include "eval/ranking_key.h"
#include "report/report_file.h"

namespace stockscreen {

std::vector<std::size_t> keepRankedRows(StockTable& table) {
  std::vector<std::size_t> ranked;
  for (std::size_t i = 0; i < table.stocks.size(); ++i) {
    StockRow& row = table.stocks[i];
    if (!isRanked(row)) continue;
    if (reportDecimals(row.targetPrice) == 0) row.status = StockStatus::notReported;
    ranked.push_back(i);
  }
  return ranked;
}

// The rows in list order make the last part of the packed keys' order, so an unstable sort
// keeps equal keys in that order; rows in another order, or a key too long to pack, are
// sorted stably by the key texts.
void sortRankedRows(const StockTable& table, std::vector<std::size_t>& ranked) {
  std::vector<PackedKey> keys;
  keys.reserve(ranked.size());
  bool packed = std::is_sorted(ranked.begin(), ranked.end());
  for (std::size_t k = 0; packed && k < ranked.size(); ++k) {
    const std::string& key = table.stocks[ranked[k]].sortKey;
    packed = key.size() <= kMostPackedKeyBytes;
    if (packed) keys.push_back(packRankingKey(key, ranked[k]));
  }
  if (!packed) {
    std::stable_sort(ranked.begin(), ranked.end(), [&](std::size_t a, std::size_t b) {
      return rankingKeyLess(table.stocks[a].sortKey, table.stocks[b].sortKey);
    });
    return;
  }
  std::sort(keys.begin(), keys.end());
  for (std::size_t k = 0; k < keys.size(); ++k) ranked[k] = keys[k].row;
}

}  // namespace stockscreen
