// The chart of a run, named after the report with ".svg": one band per group letter and one for
// the stocks without a group, each ranked stock at its change on a shared percent axis, the
// group's average as a line, marked stocks as filled squares in their own colour and the others
// as hollow dots, the codes of the worst marked ones above them. Self-contained SVG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "eval/performance.h"
#include "eval/stock_table.h"

namespace stockscreen {

// The percent axis: from `low` to `high`, a tick every `step`, both ends multiples of it.
struct ChartAxis {
  double low = 0;
  double high = 0;
  double step = 0;
};

// The axis for the changes of the ranked stocks: it holds their bulk and 0 and starts at -100
// percent at the lowest; changes far beyond the bulk (three interquartile ranges, at least 3
// percent beyond the quartiles), and group averages beyond it, are drawn at its ends.
ChartAxis chartAxis(std::vector<float> changes);

// The whole SVG text of the chart of the ranked rows, in any order (each band draws its stocks
// in that order), titled with the target date and the reference trading day.
std::string chartSvg(const StockTable& table, const std::vector<std::size_t>& ranked,
                     const GroupTable& groups, std::uint32_t targetDate,
                     std::uint32_t referenceDay);

}  // namespace stockscreen
