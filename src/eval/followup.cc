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

void Followup::noteDate(std::uint32_t date) noexcept {
  if (!noted_) firstDate_ = date;
  noted_ = true;
  lastDate_ = date;
}

void Followup::giveUp(std::uint32_t date) noexcept {
  noteDate(date);
  gaveUp_ = true;
  std::vector<Day>().swap(days_);
  std::vector<std::optional<double>>().swap(lastPrices_);
}

void Followup::addDay(const StockTable& table, std::uint32_t date, std::uint32_t referenceDay) {
  if (gaveUp_) {
    noteDate(date);
    return;
  }
  Day day;
  day.line.date = date;
  day.line.referenceDay = referenceDay;
  std::size_t rows = table.stocks.size();
  day.ranked.assign(rows, false);
  day.marked.assign(rows, false);
  lastPrices_.assign(rows, std::nullopt);
  for (std::size_t i = 0; i < rows; ++i) {
    const StockRow& row = table.stocks[i];
    if (hasTargetQuote(row)) lastPrices_[i] = parsePrice(row.targetPrice);
    if (!isRanked(row)) continue;
    bool marked = row.mark == 'J';
    (marked ? day.line.markedChange : day.line.unmarkedChange).add(row.performance);
    day.ranked[i] = true;
    day.marked[i] = marked;
    day.prices.push_back(row.targetNumber);
  }
  day.prices.shrink_to_fit();
  day.line.markedChange.finish();
  day.line.unmarkedChange.finish();
  days_.push_back(std::move(day));
  noteDate(date);
}

std::vector<FollowupLine> Followup::lines() const {
  std::vector<FollowupLine> lines;
  for (const Day& day : days_) {
    FollowupLine line = day.line;
    line.followupDate = lastDate();
    std::size_t next = 0;  // the price of the next ranked row
    for (std::size_t i = 0; i < day.ranked.size(); ++i) {
      if (!day.ranked[i]) continue;
      double price = day.prices[next++];
      // The stock list is the same file for every day, so a row is the same stock.
      if (i >= lastPrices_.size() || !lastPrices_[i]) continue;
      float change;
      if (!computeChange(*lastPrices_[i], price, change)) continue;
      (day.marked[i] ? line.markedFollowup : line.unmarkedFollowup).add(change);
    }
    line.markedFollowup.finish();
    line.unmarkedFollowup.finish();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace stockscreen
