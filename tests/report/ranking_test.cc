// Ranking: the rows with both prices sorted stably by their keys, bytes compared unsigned and a
// prefix first, for keys that pack into 128 bits and for those that do not.
#include "report/ranking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace stockscreen {
namespace {

StockTable tableWithKeys(const std::vector<std::string>& keys) {
  StockTable table;
  for (const std::string& key : keys) {
    StockRow row;
    row.referencePrice = "1.00";
    row.status = StockStatus::ranked;
    row.sortKey = key;
    table.stocks.push_back(row);
  }
  return table;
}

// std::string compares its bytes as unsigned char, a prefix first; stable_sort keeps ties.
std::vector<std::size_t> referenceOrder(const StockTable& table, std::vector<std::size_t> rows) {
  std::stable_sort(rows.begin(), rows.end(), [&](std::size_t a, std::size_t b) {
    return table.stocks[a].sortKey < table.stocks[b].sortKey;
  });
  return rows;
}

TEST(Ranking, SortsStablyByUnsignedBytesWithPrefixesFirst) {
  std::mt19937 random(9);
  const char bytes[] = {'\0', '\x01', ' ', 'A', 'B', '\x7f', '\x80', '\xe9', '\xff'};
  for (std::size_t most : {15u, 17u}) {  // 17: some keys do not pack
    std::vector<std::string> keys;
    for (int i = 0; i < 3000; ++i) {
      std::string key(random() % (most + 1), 'A');
      for (char& c : key) c = bytes[random() % std::size(bytes)];
      keys.push_back(key);
    }
    keys.insert(keys.end(),
                {"", "", "AN     125.0000", "AN     125.0000", "A", std::string(1, '\0')});
    StockTable table = tableWithKeys(keys);
    std::vector<std::size_t> ranked = keepRankedRows(table);
    std::vector<std::size_t> expected = referenceOrder(table, ranked);
    sortRankedRows(table, ranked);
    EXPECT_EQ(ranked, expected) << most;
  }
}

TEST(Ranking, KeepsTheGivenOrderOfEqualKeys) {
  StockTable table = tableWithKeys({"BN", "AN", "BN", "AN", ""});
  std::vector<std::size_t> ranked = {3, 2, 1, 0, 4};  // not in list order
  sortRankedRows(table, ranked);
  EXPECT_EQ(ranked, (std::vector<std::size_t>{4, 3, 1, 2, 0}));
}

}  // namespace
}  // namespace stockscreen
