// Each matching finds, for the first stock row of each code, the last quote of that code in
// file order, and gives it to every row sharing the code.
#include "eval/quote_matching.h"

namespace stockscreen {

namespace {

// For the first stock row of each code, the last quote in file order with that code.
std::vector<const QuoteRow*> lastQuotesByCode(const CodeIndex& codes,
                                              const std::vector<QuoteRow>& quotes,
                                              std::size_t stockCount) {
  std::vector<const QuoteRow*> last(stockCount, nullptr);
  std::size_t next = 0;
  for (const QuoteRow& quote : quotes) {
    std::size_t row = codes.findFrom(next, quote.code);
    if (row != CodeIndex::kNoRow) last[row] = &quote;
  }
  return last;
}

}  // namespace

std::optional<std::size_t> findNewStock(const StockTable& table, const CodeIndex& codes) {
  std::size_t next = 0;
  for (std::size_t i = 0; i < table.targetQuotes.size(); ++i) {
    if (codes.findFrom(next, table.targetQuotes[i].code) == CodeIndex::kNoRow) return i;
  }
  return std::nullopt;
}

void matchReferencePrices(StockTable& table, const CodeIndex& codes,
                          std::vector<std::size_t>& skipped) {
  std::vector<const QuoteRow*> last =
      lastQuotesByCode(codes, table.referenceQuotes, table.stocks.size());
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

void matchTargetPrices(StockTable& table, const CodeIndex& codes,
                       std::vector<std::size_t>& skipped) {
  std::vector<const QuoteRow*> last =
      lastQuotesByCode(codes, table.targetQuotes, table.stocks.size());
  for (std::size_t i = 0; i < table.stocks.size(); ++i) {
    StockRow& row = table.stocks[i];
    if (const QuoteRow* quote = last[codes.firstRowOf(i)]) {
      row.targetPrice = quote->price;
      if (row.status == StockStatus::referenceQuoted) row.status = StockStatus::ranked;
    } else if (row.status == StockStatus::noReferenceQuote) {
      row.status = StockStatus::noQuotes;
    } else {
      if (row.status == StockStatus::referenceQuoted) skipped.push_back(i);
      row.status = StockStatus::noTargetQuote;
    }
  }
}

}  // namespace stockscreen
