// Ranking: the stock rows that have both prices, in stock list order, sorted stably by their
// ranking keys compared as unsigned bytes, a prefix before the longer text.
#pragma once

#include <string>
#include <vector>

#include "eval/stock_table.h"

namespace stockscreen {

// The fields of a stock row that the report needs.
struct RankedRow {
  std::string code;
  std::string name;
  std::string targetPrice;
  std::string sortKey;
};

// The rows that take part in the ranking, in the order of the stock list.
std::vector<RankedRow> keepRankedRows(const StockTable& table);

// Sorts by sortKey, ascending; rows with equal keys keep their order.
void sortRankedRows(std::vector<RankedRow>& rows);

}  // namespace stockscreen
