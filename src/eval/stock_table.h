// The stock table, the run's one working store: the stock rows (the stock list and everything
// computed for each stock) and the quote rows of the target date and of the reference trading
// day, each sequence with its own length.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "input/rows.h"

namespace stockscreen {

// The price text of a stock row whose price is missing.
inline constexpr std::string_view kNotFound = "Not found!";

struct StockRow {
  std::string code;  // at most 10 bytes and the name at most 20: the stock list's columns
  std::string name;
  char rankClass = 0;    // zero when empty
  char groupLetter = 0;  // zero when empty
  // Whether a quote gave the price, whatever its text: a quote's text may read "Not found!".
  bool referenceQuoted = false;
  bool targetQuoted = false;
  std::string referencePrice;
  std::string targetPrice;
  double targetNumber = 0;  // targetPrice converted, once the row is ranked
  float performance = 0;    // percentage change from the reference to the target price
  char mark = 'N';          // 'J' when the stock did worse than its group's average
  std::string sortKey;      // ranking key: class, mark, "%13.4f" of performance + 100
};

struct StockTable {
  std::vector<StockRow> stocks;
  std::vector<QuoteRow> targetQuotes;
  std::vector<QuoteRow> referenceQuotes;
};

// Appends a stock row for every entry of the stock list, in list order.
void addStockRows(std::vector<StockRow>& stocks, std::vector<ListedStock>&& listed);

// Gives every stock row its two "Not found!" prices, unquoted, and the mark "N".
void initialiseStatus(StockTable& table);

// Frees the quote rows once every stock has its prices.
void releaseQuotes(StockTable& table);

// True when the row has both prices, and so takes part in the ranking.
inline bool hasBothPrices(const StockRow& row) { return row.referencePrice != kNotFound; }

}  // namespace stockscreen
