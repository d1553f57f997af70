// The ranked rows are sorted by their keys as 64-bit numbers where every key has that compact
// form, else as their texts packed into 128-bit numbers (ranking_key.h): either orders them as
// the byte-wise comparison of the key texts does.
#include "report/ranking.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>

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

namespace {

// A compact key (compactRankingKey) and its row.
struct CompactKey {
  std::uint64_t number = 0;
  std::size_t row = 0;
};

// Byte `byte` of a key's number, 0 the lowest, and the bytes of that number.
unsigned byteOf(const CompactKey& key, unsigned byte) {
  return static_cast<unsigned>(key.number >> (8 * byte)) & 0xffu;
}
unsigned byteOf(const PackedKey& key, unsigned byte) {
  std::uint64_t word = byte < 8 ? key.low : key.high;
  return static_cast<unsigned>(word >> (8 * (byte % 8))) & 0xffu;
}
template <typename Key>
constexpr unsigned kKeyBytes = std::is_same_v<Key, CompactKey> ? 8 : 16;

// Sorts keys made in increasing row order by their numbers, equal numbers in row order: stably
// by each byte of the number in turn, from the lowest (a least-significant-digit radix sort),
// passing over the bytes that all keys share. A sort in place, by number and then row, when
// memory for the second copy of the keys cannot be had.
template <typename Key, typename Less>
void sortKeys(std::vector<Key>& keys, Less less) {
  constexpr std::size_t kLeastForRadix = 256;
  constexpr unsigned kBytes = kKeyBytes<Key>;
  std::vector<Key> sorted;
  std::vector<std::size_t> counts;
  try {
    if (keys.size() >= kLeastForRadix) {
      sorted.resize(keys.size());
      counts.assign(std::size_t{kBytes} * 256, 0);
    }
  } catch (const std::bad_alloc&) {
    counts.clear();
  }
  if (counts.empty()) {
    std::sort(keys.begin(), keys.end(), less);
    return;
  }
  for (const Key& key : keys) {
    for (unsigned byte = 0; byte < kBytes; ++byte) ++counts[byte * 256 + byteOf(key, byte)];
  }
  for (unsigned byte = 0; byte < kBytes; ++byte) {
    std::size_t* count = &counts[std::size_t{byte} * 256];
    if (count[byteOf(keys.front(), byte)] == keys.size()) continue;
    std::size_t start = 0;
    for (unsigned value = 0; value < 256; ++value) {
      std::size_t values = count[value];
      count[value] = start;
      start += values;
    }
    for (const Key& key : keys) sorted[count[byteOf(key, byte)]++] = key;
    keys.swap(sorted);
  }
}

// Sorts rows in list order whose keys all have a compact form; false, leaving them, otherwise.
bool sortByCompactKeys(const StockTable& table, std::vector<std::size_t>& ranked) {
  std::vector<CompactKey> keys(ranked.size());
  for (std::size_t k = 0; k < ranked.size(); ++k) {
    if (!compactRankingKey(table.stocks[ranked[k]], keys[k].number)) return false;
    keys[k].row = ranked[k];
  }
  sortKeys(keys, [](const CompactKey& a, const CompactKey& b) {
    return a.number != b.number ? a.number < b.number : a.row < b.row;
  });
  for (std::size_t k = 0; k < keys.size(); ++k) ranked[k] = keys[k].row;
  return true;
}

// Sorts rows in list order by their key texts packed into 128 bits.
void sortByPackedKeys(const StockTable& table, std::vector<std::size_t>& ranked) {
  std::vector<PackedKey> keys;
  keys.reserve(ranked.size());
  for (std::size_t row : ranked) {
    keys.push_back(packRankingKey(rankingKeyText(table.stocks[row]), row));
  }
  sortKeys(keys, [](const PackedKey& a, const PackedKey& b) { return a < b; });
  for (std::size_t k = 0; k < keys.size(); ++k) ranked[k] = keys[k].row;
}

}  // namespace

// The rows in list order make the last part of either number's order, so that equal keys keep
// that order; rows in another order are sorted stably by the key texts.
void sortRankedRows(const StockTable& table, std::vector<std::size_t>& ranked) {
  if (std::is_sorted(ranked.begin(), ranked.end())) {
    if (!sortByCompactKeys(table, ranked)) sortByPackedKeys(table, ranked);
    return;
  }
  std::vector<std::string> texts;
  texts.reserve(ranked.size());
  for (std::size_t row : ranked) texts.push_back(rankingKeyText(table.stocks[row]));
  std::vector<std::size_t> order(ranked.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return rankingKeyLess(texts[a], texts[b]);
  });
  std::vector<std::size_t> rows(ranked.size());
  for (std::size_t k = 0; k < order.size(); ++k) rows[k] = ranked[order[k]];
  ranked.swap(rows);
}

}  // namespace stockscreen
