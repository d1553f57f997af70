// The ranked rows are sorted by their keys packed as 128-bit numbers (ranking_key.h), which
// orders them as the byte-wise comparison of the key texts does.
#include "report/ranking.h"

#include <algorithm>
#include <cstdint>
#include <new>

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

constexpr unsigned kPackedKeyBytes = 16;

// Byte `byte` of a packed key's 128-bit number, 0 the lowest.
unsigned byteOf(const PackedKey& key, unsigned byte) {
  std::uint64_t word = byte < 8 ? key.low : key.high;
  return static_cast<unsigned>(word >> (8 * (byte % 8))) & 0xffu;
}

// Sorts packed keys made in increasing row order as their comparison orders them: stably by
// each byte of their number in turn, from the lowest (a least-significant-digit radix sort),
// passing over the bytes that all keys share, so that equal numbers keep their rows' order.
// A sort in place when memory for the second copy of the keys cannot be had.
void sortPackedKeys(std::vector<PackedKey>& keys) {
  constexpr std::size_t kLeastForRadix = 256;
  std::vector<PackedKey> sorted;
  std::vector<std::size_t> counts;
  try {
    if (keys.size() >= kLeastForRadix) {
      sorted.resize(keys.size());
      counts.assign(kPackedKeyBytes * 256, 0);
    }
  } catch (const std::bad_alloc&) {
    counts.clear();
  }
  if (counts.empty()) {
    std::sort(keys.begin(), keys.end());
    return;
  }
  for (const PackedKey& key : keys) {
    for (unsigned byte = 0; byte < kPackedKeyBytes; ++byte)
      ++counts[byte * 256 + byteOf(key, byte)];
  }
  for (unsigned byte = 0; byte < kPackedKeyBytes; ++byte) {
    std::size_t* count = &counts[byte * 256];
    if (count[byteOf(keys.front(), byte)] == keys.size()) continue;
    std::size_t start = 0;
    for (unsigned value = 0; value < 256; ++value) {
      std::size_t values = count[value];
      count[value] = start;
      start += values;
    }
    for (const PackedKey& key : keys) sorted[count[byteOf(key, byte)]++] = key;
    keys.swap(sorted);
  }
}

}  // namespace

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
  sortPackedKeys(keys);
  for (std::size_t k = 0; k < keys.size(); ++k) ranked[k] = keys[k].row;
}

}  // namespace stockscreen
