// Ranking: the stock rows that have both prices, in stock list order, sorted stably by their
// ranking keys compared as unsigned bytes, a prefix before the longer text.
#pragma once

#include <cstddef>
#include <vector>

#include "eval/stock_table.h"

namespace stockscreen {

// The indices of the stock rows that take part in the ranking, in the order of the stock list;
// the status of one whose target price gets no report line becomes notReported.
std::vector<std::size_t> keepRankedRows(StockTable& table);

// Sorts the ranked rows by their ranking keys (ranking_key.h), ascending; rows with equal keys keep
// their order.
void sortRankedRows(const StockTable& table, std::vector<std::size_t>& ranked);

}  // namespace stockscreen
