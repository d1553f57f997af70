// The report file, named after the target date: one line per ranked stock with a usable price,
// "%-10s%-20s%10.2f", "%11.3f" or "%12.4f" by the decimals of its price text, every LF written
// as CR LF. It is written where no reader sees it and named only once it is complete.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "report/ranking.h"
#include "text/crlf_writer.h"

namespace stockscreen {

// The decimals a report line prints for a price text, from its second "."-separated part (empty
// parts do not count): 2 for a length up to 2, 3 for 3, 4 beyond; 0 when there is no first or
// no second part and the stock gets no line.
int reportDecimals(std::string_view priceText);

// The ranked rows are visited in ranking order, all over the stock table: the fields of the row
// a few ahead are asked for early, so that its memory is at hand when its turn comes (the
// report's lines ask for the texts of the row half as far ahead as well, whose fields are at
// hand by then).
inline constexpr std::size_t kRowsAhead = 8;
void prefetchRow(const StockRow& row);

// Writes the lines of the ranked rows, in their order, to the new file, which
// platform::publishNewFile then flushes to disk and names. Returns false when a write failed;
// nothing of the new file is left then.
bool writeReportLines(platform::NewFile& file, const StockTable& table,
                      const std::vector<std::size_t>& ranked);

// The same lines put through `out`, a writer to the new file, whose buffer may still hold the
// last of them; false when a write failed.
bool putReportLines(CrLfWriter& out, const StockTable& table,
                    const std::vector<std::size_t>& ranked);

// The whole text of the report of the ranked rows, in their order, as writeReportLines writes
// it: for a day computed ahead, whose turn writes it at once.
std::string reportText(const StockTable& table, const std::vector<std::size_t>& ranked);

// The bytes a report line of the usual widths takes at most, CR LF included.
inline constexpr std::size_t kUsualReportLineBytes = 48;

}  // namespace stockscreen
