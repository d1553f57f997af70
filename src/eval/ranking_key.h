// The ranking key of a ranked stock row: "%1c%1c%13.4f" of its ranking class, its mark and its
// change + 100, compared as unsigned bytes with a prefix before the longer text, so that the
// report is ranked by class, then the marked stocks first, then by increasing change. Built
// here, with its three forms and how each orders: the text (rankingKeyLess), the 64-bit compact
// number (ordered as a number) and the 128-bit packed key (its operator<); report/ranking.cc
// picks the form a sort uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "eval/stock_table.h"

namespace stockscreen {

// Starts the key of a row with the number part of its change. Returns false when that is wider
// than its 13 columns, since such a change cannot be ranked by comparing texts. The mark is not
// known yet: finishRankingKey() puts the class and the mark before the number.
bool startRankingKey(StockRow& row);

// Finishes the key of a row started above, once its mark is set. A zero first byte, from an
// empty ranking class, ends the key's text, so such a key is empty.
void finishRankingKey(StockRow& row);

// The text of a finished key.
std::string rankingKeyText(const StockRow& row);

// A finished key as a 64-bit number that orders as its text: the class and the mark in the top
// two bytes and a plain number part's ten-thousandths below, or 0 for the empty key. False for
// a key whose number part is not plain digits, which only its text orders.
bool compactRankingKey(const StockRow& row, std::uint64_t& number);

// Byte-wise comparison of two keys with unsigned bytes; a prefix sorts before the longer text.
bool rankingKeyLess(const std::string& a, const std::string& b);

// A key of at most 15 bytes as a 128-bit number: its bytes from the first, padded with zero
// bytes, then its length. Comparing two as numbers orders the keys as rankingKeyLess() does: up
// to the shorter length the bytes decide, and past it the shorter key has zeros and its length.
// The row's index comes last, so that an unstable sort keeps equal keys in row order.
struct PackedKey {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  std::size_t row = 0;
};

inline constexpr std::size_t kMostPackedKeyBytes = 15;

// The packed key of `key` (at most kMostPackedKeyBytes long) for the row `row`.
PackedKey packRankingKey(const std::string& key, std::size_t row);

inline bool operator<(const PackedKey& a, const PackedKey& b) {
  if (a.high != b.high) return a.high < b.high;
  if (a.low != b.low) return a.low < b.low;
  return a.row < b.row;
}

namespace detail {

// For the tests only: the number part of a key, "%13.4f" of performance + 100, added in
// extended precision and rounded to a double.
std::string keyNumber(float performance);

}  // namespace detail

}  // namespace stockscreen
