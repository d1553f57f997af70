#include "eval/stock_table.h"

namespace stockscreen {

void addStockRows(StockTable& table, std::vector<ListedStock>&& listed) {
  table.stocks.reserve(table.stocks.size() + listed.size());
  for (ListedStock& stock : listed) {
    StockRow row;
    row.code = std::move(stock.code);
    row.name = std::move(stock.name);
    row.rankClass = stock.rankClass;
    row.groupLetter = stock.groupLetter;
    table.stocks.push_back(std::move(row));
  }
}

void initialiseStatus(StockTable& table) {
  for (StockRow& row : table.stocks) {
    row.targetPrice = kNotFound;
    row.mark = 'N';
    row.referencePrice = kNotFound;
  }
}

void releaseQuotes(StockTable& table) {
  std::vector<QuoteRow>().swap(table.targetQuotes);
  std::vector<QuoteRow>().swap(table.referenceQuotes);
}

}  // namespace stockscreen
