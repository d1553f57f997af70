// Quote matching: every stock gets the price text of the last quote in file order whose code
// equals its own, byte for byte, once from the reference trading day and once from the target
// date. Codes are looked up in the code index, so large lists cost linear time.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "eval/code_index.h"
#include "eval/stock_table.h"

namespace stockscreen {

// For the first stock row of each code, the last quote of a day in file order with that code,
// or none.
using LastQuotes = std::vector<const QuoteRow*>;

// The first target quote, in file order, whose code names no stock of the list. When there is
// none, `last` gets each stock's last target quote, for matchTargetPrices(), so that the target
// quotes are looked up once.
std::optional<std::size_t> findNewStock(const StockTable& table, const CodeIndex& codes,
                                        LastQuotes& last);

// Copies each stock's reference quote price into referencePrice and notes its status; appends
// the index of every stock without one to `skipped`, in row order. A quote whose price text
// reads "Not found!" gives its text, but the stock cannot be ranked and is not skipped.
void matchReferencePrices(StockTable& table, const CodeIndex& codes,
                          std::vector<std::size_t>& skipped);

// Copies each stock's target quote price, the last one that findNewStock() found, into
// targetPrice and notes its status: bothQuoted when it has both prices. A stock without one whose
// reference price counted is appended to `skipped`; one without a reference quote was reported
// in the reference matching already.
void matchTargetPrices(StockTable& table, const CodeIndex& codes, const LastQuotes& last,
                       std::vector<std::size_t>& skipped);

}  // namespace stockscreen
