// Each matching finds, for the first stock row of each code, the last quote of that code in
// file order, and gives it to every row sharing the code.
#include "eval/quote_matching.h"

namespace stockscreen {

namespace {

// For the first stock row of each code, the last quote in file order with that code; the
// quotes from the first whose code names no stock on are left out when `toNewStock`. Gives the
// index of that quote, or the number of quotes when every code names a stock.
std::size_t findLastQuotes(const CodeIndex& codes, const std::vector<QuoteRow>& quotes,
                           std::size_t stockCount, bool toNewStock, LastQuotes& last) {
  last.assign(stockCount, nullptr);
  std::size_t next = 0;
  for (std::size_t i = 0; i < quotes.size(); ++i) {
    std::size_t row = codes.findFrom(next, quotes[i].code);
    if (row != CodeIndex::kNoRow) {
      last[row] = &quotes[i];
    } else if (toNewStock) {
      return i;
    }
  }
  return quotes.size();
}

}  // namespace

std::optional<std::size_t> findNewStock(const StockTable& table, const CodeIndex& codes,
                                        LastQuotes& last) {
  std::size_t quote = findLastQuotes(codes, table.targetQuotes, table.stocks.size(), true, last);
  if (quote == table.targetQuotes.size()) return std::nullopt;
  return quote;
}

void matchReferencePrices(StockTable& table, const CodeIndex& codes,
                          std::vector<std::size_t>& skipped) {
  LastQuotes last;
  (void)findLastQuotes(codes, table.referenceQuotes, table.stocks.size(), false, last);
  for (std::size_t i = 0; i < table.stocks.size(); ++i) {
    StockRow& row = table.stocks[i];
    if (const QuoteRow* quote = last[codes.firstRowOf(i)]) {
      row.referencePrice = quote->price;
      // A reference price that reads as a missing one takes no part in the ranking, and the
      // stock is left out without a message.
      row.status = row.referencePrice == kNotFound ? StockStatus::cannotBeRanked
                                                   : StockStatus::referenceQuoted;
    } else {
      row.status = StockStatus::noReferenceQuote;
      skipped.push_back(i);
    }
  }
}

void matchTargetPrices(StockTable& table, const CodeIndex& codes, const LastQuotes& last,
                       std::vector<std::size_t>& skipped) {
  for (std::size_t i = 0; i < table.stocks.size(); ++i) {
    StockRow& row = table.stocks[i];
    if (const QuoteRow* quote = last[codes.firstRowOf(i)]) {
      row.targetPrice = quote->price;
      if (row.status == StockStatus::referenceQuoted) row.status = StockStatus::bothQuoted;
    } else if (row.status == StockStatus::noReferenceQuote) {
      row.status = StockStatus::noQuotes;
    } else {
      if (row.status == StockStatus::referenceQuoted) skipped.push_back(i);
      row.status = StockStatus::noTargetQuote;
    }
  }
}

}  // namespace stockscreen
