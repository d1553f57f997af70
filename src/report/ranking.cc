#include "report/ranking.h"

#include <algorithm>
#include <cstring>

namespace stockscreen {

namespace {

bool keyLess(const RankedRow& a, const RankedRow& b) {
  std::size_t common = std::min(a.sortKey.size(), b.sortKey.size());
  int order = std::memcmp(a.sortKey.data(), b.sortKey.data(), common);
  return order != 0 ? order < 0 : a.sortKey.size() < b.sortKey.size();
}

}  // namespace

std::vector<RankedRow> keepRankedRows(const StockTable& table) {
  std::vector<RankedRow> rows;
  for (const StockRow& row : table.stocks) {
    if (hasBothPrices(row)) rows.push_back({row.code, row.name, row.targetPrice, row.sortKey});
  }
  return rows;
}

void sortRankedRows(std::vector<RankedRow>& rows) {
  std::stable_sort(rows.begin(), rows.end(), keyLess);
}

}  // namespace stockscreen
