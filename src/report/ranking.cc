#include "report/ranking.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/scan_kernels.h"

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

namespace {

// A ranking key of at most 15 bytes as a 128-bit number: its bytes from the first, padded with
// zero bytes, then its length. Comparing two as numbers orders the keys as keyLess does: up to
// the shorter length the bytes decide, and past it the shorter key has zeros and its length.
struct PackedKey {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  std::size_t row = 0;
};

constexpr std::size_t kMostPackedBytes = 15;

PackedKey packKey(const std::string& key, std::size_t row) {
  char bytes[16] = {};
  std::memcpy(bytes, key.data(), key.size());
  bytes[15] = static_cast<char>(key.size());
  return PackedKey{kernels::loadBigEndian64(bytes), kernels::loadBigEndian64(bytes + 8), row};
}

// The rows in list order make the last part of the order, so an unstable sort keeps equal
// keys in that order.
bool packedLess(const PackedKey& a, const PackedKey& b) {
  if (a.high != b.high) return a.high < b.high;
  if (a.low != b.low) return a.low < b.low;
  return a.row < b.row;
}

}  // namespace

void sortRankedRows(const StockTable& table, std::vector<std::size_t>& ranked) {
  std::vector<PackedKey> keys;
  keys.reserve(ranked.size());
  bool packed = std::is_sorted(ranked.begin(), ranked.end());
  for (std::size_t k = 0; packed && k < ranked.size(); ++k) {
    const std::string& key = table.stocks[ranked[k]].sortKey;
    packed = key.size() <= kMostPackedBytes;
    if (packed) keys.push_back(packKey(key, ranked[k]));
  }
  if (!packed) {
    std::stable_sort(ranked.begin(), ranked.end(), [&](std::size_t a, std::size_t b) {
      return keyLess(table.stocks[a].sortKey, table.stocks[b].sortKey);
    });
    return;
  }
  std::sort(keys.begin(), keys.end(), packedLess);
  for (std::size_t k = 0; k < keys.size(); ++k) ranked[k] = keys[k].row;
}

}  // namespace stockscreen
