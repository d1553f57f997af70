// Ranking: the rows with both prices sorted stably by their keys, bytes compared unsigned and a
// prefix first, whether held as texts or as the numbers of their plain number parts.
#include "report/ranking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "eval/ranking_key.h"

namespace stockscreen {
namespace {

StockTable tableWithKeys(const std::vector<std::string>& keys) {
  StockTable table;
  for (const std::string& key : keys) {
    StockRow row;
    row.referencePrice = "1.00";
    row.status = StockStatus::ranked;
    std::memcpy(row.sortKey.text, key.data(), key.size());
    row.sortKey.length = static_cast<unsigned char>(key.size());
    table.stocks.push_back(row);
  }
  return table;
}

// std::string compares its bytes as unsigned char, a prefix first; stable_sort keeps ties.
std::vector<std::size_t> referenceOrder(const StockTable& table, std::vector<std::size_t> rows) {
  std::stable_sort(rows.begin(), rows.end(), [&](std::size_t a, std::size_t b) {
    return rankingKeyText(table.stocks[a]) < rankingKeyText(table.stocks[b]);
  });
  return rows;
}

// Rows in list order are sorted as numbers, rows in any other order as texts.
TEST(Ranking, SortsStablyByUnsignedBytesWithPrefixesFirst) {
  std::mt19937 random(9);
  const char bytes[] = {'\0', '\x01', ' ', 'A', 'B', '\x7f', '\x80', '\xe9', '\xff'};
  std::vector<std::string> keys;
  for (int i = 0; i < 3000; ++i) {
    std::string key(random() % 16, 'A');
    for (char& c : key) c = bytes[random() % std::size(bytes)];
    keys.push_back(key);
  }
  keys.insert(keys.end(),
              {"", "", "AN     125.0000", "AN     125.0000", "A", std::string(1, '\0')});
  StockTable table = tableWithKeys(keys);
  for (bool inListOrder : {true, false}) {
    std::vector<std::size_t> ranked = keepRankedRows(table);
    if (!inListOrder) std::shuffle(ranked.begin(), ranked.end(), random);
    std::vector<std::size_t> expected = referenceOrder(table, ranked);
    sortRankedRows(table, ranked);
    EXPECT_EQ(ranked, expected) << inListOrder;
  }
}

TEST(Ranking, KeepsTheGivenOrderOfEqualKeys) {
  StockTable table = tableWithKeys({"BN", "AN", "BN", "AN", ""});
  std::vector<std::size_t> ranked = {3, 2, 1, 0, 4};  // not in list order
  sortRankedRows(table, ranked);
  EXPECT_EQ(ranked, (std::vector<std::size_t>{4, 3, 1, 2, 0}));
}

// Keys made from changes: plain number parts (short decimals, near halves of the last decimal,
// the widest that fits), in every class and mark, sort by their compact form as their texts
// do; a single key with a minus sign sends the whole day to the texts, in the same order.
TEST(Ranking, SortsKeysMadeFromChangesAsTheirTexts) {
  std::mt19937 random(5);
  const char classes[] = {'\0', 'A', 'B', '\x7f', '\xe9'};
  const float wide = 99999800.0f;  // its key number 99999900.0000 fills the 13 columns
  for (bool withMinus : {false, true}) {
    StockTable table;
    for (int i = 0; i < 3000; ++i) {
      StockRow row;
      row.referencePrice = "1.00";
      row.status = StockStatus::ranked;
      row.rankClass = classes[random() % std::size(classes)];
      row.mark = random() % 2 == 0 ? 'J' : 'N';
      switch (random() % 4) {
        case 0:
          row.performance = static_cast<float>(random() % 2000) / 8 - 100;
          break;
        case 1:
          row.performance = static_cast<float>(random() % 100000) * 0.00005f;
          break;
        case 2:
          row.performance = wide - static_cast<float>(random() % 4) * 8;
          break;
        default:
          row.performance = std::ldexp(static_cast<float>(random()), -20) - 100;
          break;
      }
      if (withMinus && i == 2000) row.performance = -150;
      ASSERT_TRUE(startRankingKey(row)) << row.performance;
      finishRankingKey(row);
      std::string expected;
      if (row.rankClass != 0) {
        expected = std::string{row.rankClass, row.mark} + detail::keyNumber(row.performance);
      }
      ASSERT_EQ(rankingKeyText(row), expected) << row.performance;
      table.stocks.push_back(row);
    }
    std::vector<std::size_t> ranked = keepRankedRows(table);
    std::vector<std::size_t> expected = referenceOrder(table, ranked);
    sortRankedRows(table, ranked);
    EXPECT_EQ(ranked, expected) << withMinus;
  }
}

}  // namespace
}  // namespace stockscreen
