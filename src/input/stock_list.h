// The stock list AANDELEN.LST: one stock a line in fixed columns, code (1-10), name (11-30),
// ranking class (46) and group letter (51). A line of 51 bytes or more, its LF counted, gives
// all four; one of 46 to 50 bytes has no group letter; a shorter line is ignored.
#pragma once

#include <string>
#include <vector>

#include "input/rows.h"
#include "text/line_reader.h"

namespace stockscreen {

// Appends the entries of the whole file, columns taken exactly as they stand. Returns false
// when the file cannot be read to its end.
bool loadStockList(LineReader& reader, std::vector<ListedStock>& stocks);

// Removes trailing blanks (space and tab only) from the four fields of every entry.
void trimStockList(std::vector<ListedStock>& stocks);

}  // namespace stockscreen
