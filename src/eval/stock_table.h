// The stock table, the run's one working store: the stock rows (the stock list and everything
// computed for each stock) and the quote rows of the target date and of the reference trading
// day, each sequence with its own length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input/rows.h"

namespace stockscreen {

// The price text of a stock row whose price is missing: what such a price reads as. Whether a
// stock has its prices is its status, never this text.
inline constexpr std::string_view kNotFound = "Not found!";

// What became of a stock row, noted by each phase in turn. The prices a quote gave stay as the
// quote gave them, whatever the status.
enum class StockStatus : unsigned char {
  listed,            // in the stock list, no price matched yet
  referenceQuoted,   // its reference price matched, the target price not yet
  bothQuoted,        // both prices matched, its change not computed yet
  ranked,            // both prices, a change and a ranking key: it takes part in the ranking
  notReported,       // ranked, but its target price text gets no report line
  noReferenceQuote,  // no quote on the reference trading day, one on the target date
  noQuotes,          // no quote on either day
  noTargetQuote,     // a reference quote, none on the target date
  cannotBeRanked,    // both quotes, but no change that can be ranked
};

// A stock row's ranking key (ranking_key.h): class, mark, "%13.4f" of performance + 100, at
// most 15 bytes. A number part of plain digits is held as its ten-thousandths in `number`, the
// class and the mark being those of the row; any other key is held as its text.
struct RankingKey {
  static constexpr unsigned char kPlain = 0xff;  // the length of a key held as its number

  std::uint64_t number = 0;
  char text[15] = {};
  unsigned char length = 0;  // of the text, or kPlain
};

// What a report line takes of a row comes first, in its first two cache lines.
struct StockRow {
  std::string code;  // at most 10 bytes and the name at most 20: the stock list's columns
  std::string name;
  std::string targetPrice;
  double targetNumber = 0;  // targetPrice converted, once the row is ranked
  char rankClass = 0;       // zero when empty
  char groupLetter = 0;     // zero when empty
  StockStatus status = StockStatus::listed;
  char mark = 'N';        // 'J' when the stock did worse than its group's average
  float performance = 0;  // percentage change from the reference to the target price
  std::string referencePrice;
  RankingKey sortKey;
};

struct StockTable {
  std::vector<StockRow> stocks;
  std::vector<QuoteRow> targetQuotes;
  std::vector<QuoteRow> referenceQuotes;
};

// Appends a stock row for every entry of the stock list, in list order, each with its two
// "Not found!" prices, the mark "N" and the status listed, as no price has matched yet.
void addStockRows(std::vector<StockRow>& stocks, std::vector<ListedStock>&& listed);

// Frees the quote rows once every stock has its prices.
void releaseQuotes(StockTable& table);

// True when the row takes part in the ranking: it has both prices and a change that can be
// ranked, whether or not its price gets a report line.
inline bool isRanked(const StockRow& row) {
  return row.status == StockStatus::ranked || row.status == StockStatus::notReported;
}

// True when a quote gave the row its reference price, or its target price.
inline bool hasReferenceQuote(const StockRow& row) {
  return row.status != StockStatus::listed && row.status != StockStatus::noReferenceQuote &&
         row.status != StockStatus::noQuotes;
}
inline bool hasTargetQuote(const StockRow& row) {
  return row.status != StockStatus::listed && row.status != StockStatus::referenceQuoted &&
         row.status != StockStatus::noQuotes && row.status != StockStatus::noTargetQuote;
}

// A stock field's text up to its first zero byte, which ends it as it ends the report's "%s".
inline std::string_view fieldText(const std::string& field) { return field.c_str(); }

}  // namespace stockscreen
