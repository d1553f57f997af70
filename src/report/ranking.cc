#include "report/ranking.h"

#include <algorithm>
#include <cstring>

namespace stockscreen {

namespace {

// Byte-wise comparison with unsigned bytes; a prefix sorts before the longer text.
bool keyLess(const std::string& a, const std::string& b) {
  std::size_t common = std::min(a.size(), b.size());
  int order = std::memcmp(a.data(), b.data(), common);
  return order != 0 ? order < 0 : a.size() < b.size();
}

}  // namespace

std::vector<std::size_t> keepRankedRows(const StockTable& table) {
  std::vector<std::size_t> ranked;
  for (std::size_t i = 0; i < table.stocks.size(); ++i) {
    if (hasBothPrices(table.stocks[i])) ranked.push_back(i);
  }
  return ranked;
}

void sortRankedRows(const StockTable& table, std::vector<std::size_t>& ranked) {
  std::stable_sort(ranked.begin(), ranked.end(), [&](std::size_t a, std::size_t b) {
    return keyLess(table.stocks[a].sortKey, table.stocks[b].sortKey);
  });
}

}  // namespace stockscreen
