// Performance and group marks: each stock's percentage change from the reference to the target
// price, the average change per group letter A to Z, the mark "J" for a stock that did worse
// than its group, and the ranking key the report is sorted by.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "eval/extended.h"
#include "eval/stock_table.h"

namespace stockscreen {

// An average of stored 32-bit changes, a group's or a follow-up's: summed in stock-list order in
// extended precision, each sum stored as a float, the average sum / count stored as a float.
struct ChangeAverage {
  std::size_t count = 0;
  float sum = 0;
  float average = 0;  // once finished, and only when defined()

  void add(float change);
  void finish();
  bool defined() const { return count > 0; }
};

// (target / reference - 1) x 100 with each step rounded to a 64-bit significand. Returns false
// when the result cannot be ranked: not a finite number, or too large for a 32-bit float.
bool computeChange(double target, double reference, float& performance);

// The average changes of the groups A to Z, index 0 for A.
using GroupTable = std::array<ChangeAverage, 26>;

// The group of a group letter, 0 for A up to 25 for Z; -1 for any other byte, which puts its
// stock in no group.
inline int groupIndex(char groupLetter) {
  return groupLetter >= 'A' && groupLetter <= 'Z' ? groupLetter - 'A' : -1;
}

// The group of a stock row, when it is in one whose average is defined; else none.
inline const ChangeAverage* groupOf(const GroupTable& groups, const StockRow& row) {
  int group = groupIndex(row.groupLetter);
  if (group < 0) return nullptr;
  const ChangeAverage& average = groups[static_cast<std::size_t>(group)];
  return average.defined() ? &average : nullptr;
}

// Computes performance, marks and keys (ranking_key.h) for every stock row with both prices
// (bothQuoted), which becomes ranked, and returns the groups' averages the marks come from. A
// stock whose change cannot be ranked, or whose key number is wider than 13 characters, is left
// out: its status becomes cannotBeRanked, it joins no group, and its index is appended to
// `skipped`.
GroupTable computePerformance(StockTable& table, std::vector<std::size_t>& skipped);

// The price arithmetic in the extended type Number, each operation rounded there: the run
// computes in Extended, and the tests also compare the native and the software type with these.

// The smallest magnitude that rounds to infinity as a float: FLT_MAX plus half its last unit.
inline constexpr double kFloatOverflow = 0x1.ffffffp127;

template <class Number>
bool computeChangeIn(double target, double reference, float& performance) {
  using std::fabs;
  Number change = (Number(target) / Number(reference) - Number(1.0)) * Number(100.0);
  if (!(fabs(change) < Number(kFloatOverflow))) return false;
  performance = static_cast<float>(change);
  return true;
}

// performance + 100, rounded to a double.
template <class Number>
double keyValueIn(float performance) {
  return static_cast<double>(Number(performance) + Number(100.0));
}

// A group's sum after adding one more member's performance.
template <class Number>
float groupSumIn(float sum, float performance) {
  return static_cast<float>(Number(sum) + Number(performance));
}

template <class Number>
float groupAverageIn(float sum, std::size_t count) {
  return static_cast<float>(Number(sum) / Number(static_cast<std::uint64_t>(count)));
}

}  // namespace stockscreen
