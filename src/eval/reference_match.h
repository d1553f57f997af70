// The reference prices of a range's stock rows, matched once from the quotes of a reference
// trading day and shared, read-only, by every later day of the range whose reference trading day
// it is, read of the same version of the same quote file, over the same kept stock list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "eval/stock_table.h"
#include "platform/platform.h"

namespace stockscreen {

struct ReferenceMatch {
  // What the match was made of: the reference trading day, the quote file's version it was
  // read of, and the stock list matched against, known by its address.
  std::uint32_t date = 0;
  platform::FileVersion quoteFile;
  const void* stockList = nullptr;
  // What matchReferencePrices() gave each stock row, its price texts one after the other
  // (row i's ends at priceEnds[i]), and the rows it skipped.
  std::string prices;
  std::vector<std::size_t> priceEnds;
  std::vector<StockStatus> statuses;
  std::vector<std::size_t> skipped;

  // True when the match is of the day `day` of the quote file version `file`, over the stock
  // list `list`.
  bool isOf(std::uint32_t day, const platform::FileVersion& file, const void* list) const;
};

// The match that matchReferencePrices() made of `table`, which gave it `skipped`, kept for
// later days. Throws std::bad_alloc when memory runs out.
void keepReferenceMatch(const StockTable& table, const std::vector<std::size_t>& skipped,
                        ReferenceMatch& match);

// Gives the rows of `table` the reference prices and statuses of `match`, as
// matchReferencePrices() would, and appends its skipped rows to `skipped`.
void takeReferenceMatch(const ReferenceMatch& match, StockTable& table,
                        std::vector<std::size_t>& skipped);

}  // namespace stockscreen
