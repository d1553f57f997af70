#include "eval/quote_matching.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace stockscreen {

namespace {

using QuoteIndex = std::unordered_map<std::string_view, const QuoteRow*>;

// Maps each code to its last quote in file order.
QuoteIndex indexLastQuotes(const std::vector<QuoteRow>& quotes) {
  QuoteIndex index;
  index.reserve(quotes.size());
  for (const QuoteRow& quote : quotes) index[quote.code] = &quote;
  return index;
}

const QuoteRow* lookUp(const QuoteIndex& index, const std::string& code) {
  auto found = index.find(code);
  return found == index.end() ? nullptr : found->second;
}

}  // namespace

std::optional<std::size_t> findNewStock(const StockTable& table) {
  std::unordered_set<std::string_view> codes;
  codes.reserve(table.stocks.size());
  for (const StockRow& row : table.stocks) codes.insert(row.code);
  for (std::size_t i = 0; i < table.targetQuotes.size(); ++i) {
    if (!codes.contains(table.targetQuotes[i].code)) return i;
  }
  return std::nullopt;
}

void matchReferencePrices(StockTable& table, std::vector<std::size_t>& skipped) {
  QuoteIndex index = indexLastQuotes(table.referenceQuotes);
  for (std::size_t i = 0; i < table.stocks.size(); ++i) {
    StockRow& row = table.stocks[i];
    if (const QuoteRow* quote = lookUp(index, row.code)) {
      row.referencePrice = quote->price;
    } else {
      skipped.push_back(i);
    }
  }
}

void matchTargetPrices(StockTable& table, std::vector<std::size_t>& skipped) {
  QuoteIndex index = indexLastQuotes(table.targetQuotes);
  for (std::size_t i = 0; i < table.stocks.size(); ++i) {
    StockRow& row = table.stocks[i];
    if (const QuoteRow* quote = lookUp(index, row.code)) {
      row.targetPrice = quote->price;
    } else if (row.referencePrice != kNotFound) {
      row.referencePrice = kNotFound;
      skipped.push_back(i);
    }
  }
}

}  // namespace stockscreen
