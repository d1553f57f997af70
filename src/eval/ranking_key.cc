// The key's number is performance + 100 added in Extended, like every step of the price
// arithmetic, and rounded to a double for the format. A number whose text is plain digits is
// kept as its ten-thousandths, and its text made only when asked for.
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
constexpr int kKeyDecimals = 4;
// The least number part, in ten-thousandths, wider than its 13 columns: 9 integer digits.
constexpr std::uint64_t kLeastTooWide = std::uint64_t{1000000000000};
static_assert(kLeastTooWide < std::uint64_t{1} << 48, "a compact key's number takes 48 bits");

// Writes the key number `number` into `text` (kFormatBufferBytes long) and returns its length.
std::size_t formatKeyNumber(char* text, double number) {
  return formatFixed(text, number, static_cast<int>(kKeyNumberWidth), kKeyDecimals);
}

// True when a number part's text is plain digits: blanks, an integer part without a leading
// zero (a lone "0" aside), "." and four decimals. The texts of such numbers order as the numbers
// do, so that the number in ten-thousandths, given in `number`, stands for the text.
bool plainNumberOf(const char* text, std::size_t length, std::uint64_t& number) {
  std::size_t point = length - kKeyDecimals - 1;
  std::size_t first = 0;
  while (first < point && text[first] == ' ') ++first;
  if (first == point || (text[first] == '0' && first + 1 != point) || text[point] != '.') {
    return false;
  }
  number = 0;
  for (std::size_t i = first; i < length; ++i) {
    if (i == point) continue;
    if (text[i] < '0' || text[i] > '9') return false;
    number = number * 10 + static_cast<std::uint64_t>(text[i] - '0');
  }
  return true;
}

// The text of a plain number part, in ten-thousandths, right-aligned in its 13 columns.
void writePlainNumber(std::uint64_t number, char* text) {
  std::memset(text, ' ', kKeyNumberWidth);
  char* p = text + kKeyNumberWidth;
  for (int decimal = 0; decimal < kKeyDecimals; ++decimal, number /= 10) {
    *--p = static_cast<char>('0' + number % 10);
  }
  *--p = '.';
  do {
    *--p = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
}

}  // namespace

bool startRankingKey(StockRow& row) {
  RankingKey& key = row.sortKey;
  double number = keyValueIn<Extended>(row.performance);
  std::uint64_t digits;
  bool plain = fixedDigits(number, kKeyDecimals, digits);
  if (!plain) {
    char text[kFormatBufferBytes];
    std::size_t length = formatKeyNumber(text, number);
    if (length > kKeyNumberWidth) return false;
    plain = plainNumberOf(text, length, digits);
    if (!plain) {
      std::memcpy(key.text + 2, text, length);
      key.length = static_cast<unsigned char>(length);
      return true;
    }
  }
  if (digits >= kLeastTooWide) return false;
  key.number = digits;
  key.length = RankingKey::kPlain;
  return true;
}

void finishRankingKey(StockRow& row) {
  RankingKey& key = row.sortKey;
  if (row.rankClass == 0) {
    key.length = 0;
  } else if (key.length != RankingKey::kPlain) {
    key.text[0] = row.rankClass;
    key.text[1] = row.mark;
    key.length = static_cast<unsigned char>(key.length + 2);
  }
}

std::string rankingKeyText(const StockRow& row) {
  const RankingKey& key = row.sortKey;
  if (key.length != RankingKey::kPlain) return std::string(key.text, key.length);
  std::string text(2 + kKeyNumberWidth, ' ');
  text[0] = row.rankClass;
  text[1] = row.mark;
  writePlainNumber(key.number, text.data() + 2);
  return text;
}

bool compactRankingKey(const StockRow& row, std::uint64_t& number) {
  const RankingKey& key = row.sortKey;
  if (key.length != RankingKey::kPlain) {
    number = 0;
    return key.length == 0;
  }
  number = std::uint64_t{static_cast<unsigned char>(row.rankClass)} << 56 |
           std::uint64_t{static_cast<unsigned char>(row.mark)} << 48 | key.number;
  return true;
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
  return std::string(text, formatKeyNumber(text, keyValueIn<Extended>(performance)));
}

}  // namespace detail

}  // namespace stockscreen
