// Performance and group marks: each stock's percentage change from the reference to the target
// price, the average change per group letter A to Z, the mark "J" for a stock that did worse
// than its group, and the ranking key the report is sorted by.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "eval/stock_table.h"

namespace stockscreen {

struct GroupStatistics {
  float sum = 0;
  std::size_t count = 0;
  float average = 0;  // defined only when count > 0
};

// (target / reference - 1) x 100 with each step rounded to a 64-bit significand. Returns false
// when the result cannot be ranked: not a finite number, or too large for a 32-bit float.
bool computeChange(double target, double reference, float& performance);

// The number part of the ranking key: "%13.4f" of performance + 100, added in extended
// precision and rounded to a double.
std::string keyNumber(float performance);

// Computes performance, marks and keys for every stock row with both prices. A stock whose
// change cannot be ranked, or whose key number is wider than 13 characters, is left out: it
// loses its reference price, joins no group, and its index is appended to `skipped`.
void computePerformance(StockTable& table, std::vector<std::size_t>& skipped);

}  // namespace stockscreen
