// The key's number is performance + 100 added in Extended, like every step of the price
// arithmetic, and rounded to a double for the format.
#include "eval/ranking_key.h"

#include <algorithm>
#include <cstring>

#include "eval/extended.h"
#include "eval/performance.h"
#include "platform/scan_kernels.h"
#include "text/format.h"

namespace stockscreen {

namespace {

constexpr std::size_t kKeyNumberWidth = 13;

// Writes the key number of a change into `text` (kFormatBufferBytes long) and returns its length.
std::size_t formatKeyNumber(char* text, float performance) {
  double number = keyValueIn<Extended>(performance);
  return formatFixed(text, number, static_cast<int>(kKeyNumberWidth), 4);
}

}  // namespace

bool startRankingKey(StockRow& row) {
  char text[kFormatBufferBytes];
  std::size_t length = formatKeyNumber(text, row.performance);
  if (length > kKeyNumberWidth) return false;
  row.sortKey.assign(text, length);
  return true;
}

void finishRankingKey(StockRow& row) {
  if (row.rankClass == 0) {
    row.sortKey.clear();
  } else {
    const char head[2] = {row.rankClass, row.mark};
    row.sortKey.insert(0, head, 2);
  }
}

bool rankingKeyLess(const std::string& a, const std::string& b) {
  std::size_t common = std::min(a.size(), b.size());
  int order = std::memcmp(a.data(), b.data(), common);
  return order != 0 ? order < 0 : a.size() < b.size();
}

PackedKey packRankingKey(const std::string& key, std::size_t row) {
  char bytes[16] = {};
  std::memcpy(bytes, key.data(), key.size());
  bytes[15] = static_cast<char>(key.size());
  return PackedKey{kernels::loadBigEndian64(bytes), kernels::loadBigEndian64(bytes + 8), row};
}

namespace detail {

std::string keyNumber(float performance) {
  char text[kFormatBufferBytes];
  return std::string(text, formatKeyNumber(text, performance));
}

}  // namespace detail

}  // namespace stockscreen
