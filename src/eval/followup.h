// What the follow-up file of a range of days is made of: for each day that wrote its report,
// its ranked stocks' average changes, marked and not, and how the same stocks did from that day
// to the last day of the range that wrote its report, averaged as the groups are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "eval/performance.h"
#include "eval/stock_table.h"

namespace stockscreen {

// One line of the follow-up file.
struct FollowupLine {
  std::uint32_t date = 0;
  std::uint32_t referenceDay = 0;
  ChangeAverage markedChange;    // the day's changes of its ranked stocks marked "J"
  ChangeAverage unmarkedChange;  // and of its other ranked stocks
  std::uint32_t followupDate = 0;
  ChangeAverage markedFollowup;  // from the day to the follow-up date, of those followed
  ChangeAverage unmarkedFollowup;
};

// What the follow-up file takes of one day that wrote its report, made of the day's stock table
// on whichever thread computed the day: its line's changes; its ranked stocks kept small, since
// a range may hold a year of days (a bit per stock-list row for ranked and for marked, and the
// converted target prices of the ranked rows in stock-list order, each in 32 bits when it is a
// short decimal, as most prices are, and kept whole beside them otherwise); and, for as long as
// it may be the range's last day, every row's target price and the stock list's codes.
struct FollowupDay {
  FollowupLine line;
  std::vector<bool> ranked;
  std::vector<bool> marked;
  std::vector<std::uint32_t> prices;
  std::vector<double> wholePrices;
  std::vector<std::optional<double>> targetPrices;
  std::vector<std::string> codes;
  std::size_t list = 0;  // the stock list of its codes, once kept
};

// The days of a range that wrote their reports, in their order, and the target prices of the
// last of them, by stock-list row. A day's stocks are those of the stock list it read, which
// may have been replaced during the range: each is followed by its code.
class Followup {
 public:
  // What the follow-up file needs of a day of `table`. Throws std::bad_alloc when memory runs
  // out.
  static FollowupDay take(const StockTable& table, std::uint32_t date, std::uint32_t referenceDay);

  // Keeps `day`, the range's next day that wrote its report, whole or not at all. Throws
  // std::bad_alloc when memory runs out; the follow-up is then to be given up.
  void keep(FollowupDay&& day);

  // A day whose report was written but whose follow-up could not be kept: the follow-up file
  // cannot be made, and what was kept of the days is let go. Allocates nothing.
  void giveUp(std::uint32_t date) noexcept;

  // The same before a day that needs the memory the follow-up holds: what only the range holds
  // gives up first. Allocates nothing.
  void letGo() noexcept;

  // True while it holds what it kept of some days.
  bool holdsDays() const { return !gaveUp_ && !days_.empty(); }

  bool empty() const { return !noted_; }
  bool complete() const { return !gaveUp_; }
  std::uint32_t firstDate() const { return firstDate_; }
  std::uint32_t lastDate() const { return lastDate_; }

  // Pairs the stocks of every day whose stock list differs from the last day's with the last
  // day's rows of their codes, once the last day is kept and before any line is made. Throws
  // std::bad_alloc when memory runs out.
  void pairWithLastDay();

  // The lines of the file, one per day kept: the line of day `k` of them, followed to the last
  // day kept. It allocates nothing, so that several threads may make lines at once.
  std::size_t dayCount() const { return days_.size(); }
  FollowupLine line(std::size_t k) const noexcept;

 private:
  void noteDate(std::uint32_t date) noexcept;
  // The row of the last day's stock list that follows row `row` of `day`'s, or kNoRow.
  std::size_t rowOnLastDay(const FollowupDay& day, std::size_t row) const noexcept;

  static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);

  bool noted_ = false;           // a day wrote its report
  std::uint32_t firstDate_ = 0;  // of the days that wrote their reports
  std::uint32_t lastDate_ = 0;
  bool gaveUp_ = false;
  std::vector<FollowupDay> days_;
  std::vector<std::optional<double>> lastPrices_;  // the last day's target prices, by row
  // The codes of each stock list the days read, in the order first read, a list that differs
  // from the one before it counted anew; and once paired, for each list but the last day's,
  // the last day's row of each of its rows.
  std::vector<std::vector<std::string>> lists_;
  std::vector<std::vector<std::size_t>> rowsOnLastDay_;
};

}  // namespace stockscreen
