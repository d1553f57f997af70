// The stock rows made from the stock list, each in its state before any price is matched, and
// the quote rows freed once matched.
#include "eval/stock_table.h"

namespace stockscreen {

void addStockRows(std::vector<StockRow>& stocks, std::vector<ListedStock>&& listed) {
  stocks.reserve(stocks.size() + listed.size());
  for (ListedStock& stock : listed) {
    StockRow& row = stocks.emplace_back();
    row.code = std::move(stock.code);
    row.name = std::move(stock.name);
    row.rankClass = stock.rankClass;
    row.groupLetter = stock.groupLetter;
    row.targetPrice = kNotFound;
    row.mark = 'N';
    row.referencePrice = kNotFound;
    row.status = StockStatus::listed;
  }
}

void releaseQuotes(StockTable& table) {
  std::vector<QuoteRow>().swap(table.targetQuotes);
  std::vector<QuoteRow>().swap(table.referenceQuotes);
}

}  // namespace stockscreen
