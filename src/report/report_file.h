// The report file, named after the target date: one line per ranked stock with a usable price,
// "%-10s%-20s%10.2f", "%11.3f" or "%12.4f" by the decimals of its price text, every LF written
// as CR LF. An earlier file of the name is deleted first; the new one is created afresh.
#pragma once

#include <string_view>
#include <vector>

#include "report/ranking.h"

namespace stockscreen {

// The decimals a report line prints for a price text, from its second "."-separated part (empty
// parts do not count): 2 for a length up to 2, 3 for 3, 4 beyond; 0 when there is no first or
// no second part and the stock gets no line.
int reportDecimals(std::string_view priceText);

// Deletes the file of that name (never a directory). Returns 0 or the error number.
int deleteReportFile(const char* path);

// Creates the report as a new file that no link can redirect. Returns its descriptor or -1.
int createReportFile(const char* path);

// Writes the lines of the ranked rows, in their order, to `fd` and closes it. Returns false when
// a write or the close failed; the file is then incomplete.
bool writeReportFile(int fd, const StockTable& table, const std::vector<std::size_t>& ranked);

}  // namespace stockscreen
