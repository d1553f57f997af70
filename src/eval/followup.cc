// The follow-up of a range's days: the averages in extended precision as the groups' are, the
// follow-up change as the performance is, left out where it cannot be ranked.
#include "eval/followup.h"

#include <utility>

#include "eval/extended.h"
#include "eval/performance.h"
#include "text/numbers.h"

namespace stockscreen {

void ChangeAverage::add(float change) {
  sum = groupSumIn<Extended>(sum, change);
  ++count;
}

void ChangeAverage::finish() {
  if (count > 0) average = groupAverageIn<Extended>(sum, count);
}

void Followup::addDay(const StockTable& table, std::uint32_t date, std::uint32_t referenceDay) {
  Day day;
  day.line.date = date;
  day.line.referenceDay = referenceDay;
  lastPrices_.assign(table.stocks.size(), std::nullopt);
  for (std::size_t i = 0; i < table.stocks.size(); ++i) {
    const StockRow& row = table.stocks[i];
    if (hasTargetQuote(row)) lastPrices_[i] = parsePrice(row.targetPrice);
    if (!isRanked(row)) continue;
    bool marked = row.mark == 'J';
    (marked ? day.line.markedChange : day.line.unmarkedChange).add(row.performance);
    day.ranked.push_back(RankedPrice{static_cast<std::uint32_t>(i), marked, row.targetNumber});
  }
  day.line.markedChange.finish();
  day.line.unmarkedChange.finish();
  days_.push_back(std::move(day));
}

std::vector<FollowupLine> Followup::lines() const {
  std::vector<FollowupLine> lines;
  for (const Day& day : days_) {
    FollowupLine line = day.line;
    line.followupDate = lastDate();
    for (const RankedPrice& stock : day.ranked) {
      // The stock list is the same file for every day, so a row is the same stock.
      if (stock.row >= lastPrices_.size()) continue;
      const std::optional<double>& last = lastPrices_[stock.row];
      float change;
      if (!last || !computeChange(*last, stock.price, change)) continue;
      (stock.marked ? line.markedFollowup : line.unmarkedFollowup).add(change);
    }
    line.markedFollowup.finish();
    line.unmarkedFollowup.finish();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace stockscreen
