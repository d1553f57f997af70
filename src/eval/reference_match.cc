// A reference match is a copy of the per-row results of one reference matching: taking it
// gives the rows exactly what the matching gave them.
#include "eval/reference_match.h"

namespace stockscreen {

// The list is compared by address alone, so a match holds only while that list stays in place
// unchanged; one made from a file that was not regular never fits.
bool ReferenceMatch::isOf(std::uint32_t day, const platform::FileVersion& file,
                          const void* list) const {
  return date == day && stockList == list && quoteFile.regular &&
         platform::sameVersion(quoteFile, file);
}

// Must run before matchTargetPrices(), which moves the statuses on. The date, quoteFile and
// stockList that isOf() compares are left for the caller to set.
void keepReferenceMatch(const StockTable& table, const std::vector<std::size_t>& skipped,
                        ReferenceMatch& match) {
  std::size_t bytes = 0;
  for (const StockRow& row : table.stocks) bytes += row.referencePrice.size();
  match.prices.clear();
  match.prices.reserve(bytes);
  match.priceEnds.clear();
  match.priceEnds.reserve(table.stocks.size());
  match.statuses.clear();
  match.statuses.reserve(table.stocks.size());
  for (const StockRow& row : table.stocks) {
    match.prices += row.referencePrice;
    // Ends are running totals: "12.5" then "Not found!" give 4 and 14.
    match.priceEnds.push_back(match.prices.size());
    match.statuses.push_back(row.status);
  }
  match.skipped = skipped;
}

void takeReferenceMatch(const ReferenceMatch& match, StockTable& table,
                        std::vector<std::size_t>& skipped) {
  std::size_t start = 0;
  // Rows pair by index, unchecked, so the table needs the same rows in the same order.
  for (std::size_t i = 0; i < table.stocks.size(); ++i) {
    StockRow& row = table.stocks[i];
    row.referencePrice.assign(match.prices, start, match.priceEnds[i] - start);
    start = match.priceEnds[i];
    row.status = match.statuses[i];
  }
  skipped.insert(skipped.end(), match.skipped.begin(), match.skipped.end());
}

}  // namespace stockscreen
