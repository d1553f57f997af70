// The chart of a run, named after the report with ".svg": one band per group letter and one for
// the stocks without a group, each ranked stock at its change on a shared percent axis, the
// group's average as a line, marked stocks as filled squares in their own colour and the others
// as hollow dots, the codes of the worst marked ones above them. Self-contained SVG. This file
// draws; chart_layout.h says where, svg_text.h writes the numbers and texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "eval/performance.h"
#include "eval/stock_table.h"
#include "report/chart_layout.h"

namespace stockscreen {

// The whole SVG text of the chart of the ranked rows, in any order (each band draws its stocks
// in that order), titled with the target date and the reference trading day.
std::string chartSvg(const StockTable& table, const std::vector<std::size_t>& ranked,
                     const GroupTable& groups, std::uint32_t targetDate,
                     std::uint32_t referenceDay);

}  // namespace stockscreen
