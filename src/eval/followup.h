// What the follow-up file of a range of days is made of: for each day that wrote its report,
// its ranked stocks' average changes, marked and not, and how the same stocks did from that day
// to the last day of the range that wrote its report and to each horizon, averaged as the groups
// are, beside the index over the same trading days; and each of its ranked stocks at each
// horizon, handed on for the picks file once its horizons are followed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eval/horizons.h"
#include "eval/performance.h"
#include "eval/stock_table.h"
#include "input/rows.h"
#include "threads/mutex.h"

namespace stockscreen {

// How a day's ranked stocks did from the day to one of its horizons, and the index.
struct HorizonFollowup {
  std::uint32_t date = 0;  // the horizon's trading day; 0 where the quote files end first
  ChangeAverage marked;    // of those with a price then
  ChangeAverage unmarked;
  std::optional<float> indexChange;  // none where a day's index line has no value
  std::optional<float> spread;       // marked minus unmarked average, where both are defined
};

// One line of the follow-up file.
struct FollowupLine {
  std::uint32_t date = 0;
  std::uint32_t referenceDay = 0;
  ChangeAverage markedChange;    // the day's changes of its ranked stocks marked "J"
  ChangeAverage unmarkedChange;  // and of its other ranked stocks
  std::uint32_t followupDate = 0;
  ChangeAverage markedFollowup;  // from the day to the follow-up date, of those followed
  ChangeAverage unmarkedFollowup;
  std::uint32_t followupTradingDays = 0;  // trading days from the day to the follow-up date
  std::optional<float> indexFollowup;     // none where no time passed or a value is missing
  std::size_t horizonCount = 0;
  std::array<HorizonFollowup, kMostHorizons> horizons;
};

// One ranked stock of a day at its horizons, as the picks file takes it.
struct Pick {
  struct AtHorizon {
    std::uint32_t date = 0;      // 0 where the quote files end first
    std::string_view priceText;  // empty where the stock had no price then
    std::optional<float> change;
  };
  std::uint32_t date = 0;
  std::string_view code;
  std::string_view name;
  char rankClass = 0;  // zero when empty, as the stock list's
  char groupLetter = 0;
  char mark = 'N';
  float change = 0;
  std::optional<float> groupAverage;
  std::size_t horizonCount = 0;
  std::array<AtHorizon, kMostHorizons> horizons;
};

// The texts of a stock list's rows that the picks file takes.
struct ListTexts {
  std::vector<std::string> codes;
  std::vector<std::string> names;
  std::vector<char> classes;
  std::vector<char> groupLetters;
};

// The picks of a day whose horizons are all followed: all that its rows take, its own, so that
// they may be made on another thread while the range goes on.
struct PickedDay {
  std::uint32_t date = 0;
  std::size_t horizonCount = 0;
  std::array<std::uint32_t, kMostHorizons> horizonDates{};  // 0 where the quote files end first
  std::shared_ptr<const ListTexts> list;
  std::vector<std::uint32_t> rows;    // the stock-list row of each ranked place, in list order
  std::vector<char> marks;            // of each ranked place
  std::vector<std::uint32_t> prices;  // of the ranked places, as the follow-up keeps them
  std::vector<double> wholePrices;
  std::vector<float> changes;               // of the ranked places
  std::vector<std::uint32_t> rankOrder;     // the ranked places in ranking order
  std::vector<std::uint32_t> horizonTexts;  // each place's price texts, the horizons side by side
  std::vector<std::string> wholeTexts;
  GroupTable groups{};
};

// The picks of a day in ranking order, read on any thread. Throws std::bad_alloc.
class PickReader {
 public:
  explicit PickReader(const PickedDay& day);
  std::size_t count() const { return day_.rankOrder.size(); }
  // The k-th pick in ranking order; its texts hold until the next call.
  const Pick& pick(std::size_t k);

 private:
  const PickedDay& day_;
  std::vector<double> prices_;  // of the ranked places
  Pick pick_;
  std::array<std::string, kMostHorizons> texts_;
};

// Where the picks of the days go, a day's once its horizons are followed, in the days' order.
// May throw std::bad_alloc.
class PickSink {
 public:
  virtual void take(PickedDay&& day) = 0;

 protected:
  ~PickSink() = default;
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
  std::size_t list = 0;            // the stock list of its codes, once kept
  std::size_t position = 0;        // among the range's trading days, once kept
  std::uint32_t openHorizons = 0;  // a bit for each horizon not followed yet, once kept
  // With picks, until they are handed on: the ranked rows' changes in stock-list order, their
  // places among them in ranking order, the groups' averages, and each ranked row's price text
  // at each horizon (priceTextCode, the row's horizons side by side), those kept whole beside;
  // and until kept, the stock list's texts (or the texts of the list kept last, the same) and
  // every row's target price text.
  std::vector<float> changes;
  std::vector<std::uint32_t> rankOrder;
  GroupTable groups{};
  std::vector<std::uint32_t> horizonTexts;
  std::vector<std::string> wholeTexts;
  std::vector<std::string> names;  // none where `texts` are the list's
  std::vector<char> classes;
  std::vector<char> groupLetters;
  std::shared_ptr<const ListTexts> texts;
  std::vector<std::uint32_t> priceCodes;  // priceTextCode, those kept whole by their top bit
  std::vector<std::string> wholePriceTexts;
};

// The days of a range that wrote their reports, in their order, and the target prices of the
// last of them, by stock-list row. A day's stocks are those of the stock list it read, which
// may have been replaced during the range: each is followed by its code.
class Followup {
 public:
  // What the follow-up file needs of a day of `table`. Throws std::bad_alloc when memory runs
  // out.
  static FollowupDay take(const StockTable& table, std::uint32_t date, std::uint32_t referenceDay);

  // The same with what the picks file needs of the day, when picks were asked for: the groups
  // of the day and its ranked rows in ranking order.
  FollowupDay take(const StockTable& table, const GroupTable& groups,
                   const std::vector<std::size_t>& ranked, std::uint32_t date,
                   std::uint32_t referenceDay) const;

  // Before the first day: the range's trading days in order, the horizons its days are followed
  // to, and where their picks go (none without picks). Throws std::bad_alloc.
  void followTo(const std::vector<std::uint32_t>& tradingDays, const Horizons& horizons,
                PickSink* picks);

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

  // After the last day: the trading days after the range's that the quote files hold, in
  // order. Throws std::bad_alloc.
  void addTradingDays(const std::vector<std::uint32_t>& after);
  // The trading days that horizons of the days kept fall on, but that no day kept was: days of
  // the range that wrote no report, and those after it. Throws std::bad_alloc.
  std::vector<std::uint32_t> horizonDaysToRead() const;
  // Follows the horizons that fall on `date` with that day's quotes, the last one of each code
  // in file order counting. Throws std::bad_alloc.
  void followWithQuotes(std::uint32_t date, const std::vector<QuoteRow>& quotes);
  // Ends the following: every horizon not followed yet lies past the quote files, and every
  // day's picks are handed on. Throws std::bad_alloc.
  void finishHorizons();
  // The index's value on each trading day, where its index line has one. Throws
  // std::bad_alloc.
  void setIndexValues(std::vector<std::optional<double>> values);
  const std::vector<std::uint32_t>& tradingDays() const { return tradingDays_; }
  const Horizons& horizons() const { return horizons_; }

  // The lines of the file, one per day kept: the line of day `k` of them, followed to the last
  // day kept. It allocates nothing, so that several threads may make lines at once.
  std::size_t dayCount() const { return days_.size(); }
  FollowupLine line(std::size_t k) const noexcept;

 private:
  void noteDate(std::uint32_t date) noexcept;
  bool sameList(const FollowupDay& day) const;
  static bool sameTexts(const StockTable& table, const ListTexts& texts);
  // Follows the horizons of the days kept that fall on trading day `position`: `priceOf(k, row)`
  // gives the price text of row `row` of day `k`'s stock list then, or none.
  template <typename PriceOf>
  void followHorizonsAt(std::size_t position, PriceOf priceOf);
  void followHorizon(FollowupDay& day, std::size_t horizon, std::uint32_t date,
                     const std::vector<std::optional<std::string_view>>& texts);
  // Hands on the picks of the days whose horizons are all followed, in order.
  void handOnPicks();
  void handOnPicksOf(FollowupDay& day);
  // The index's change from trading day `from` to `to`, where both have a value.
  std::optional<float> indexChange(std::size_t from, std::size_t to) const noexcept;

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
  std::vector<std::shared_ptr<const ListTexts>> listTexts_;  // with picks, of each of lists_
  // The texts of the list kept last, which the days taken on other threads compare theirs to.
  mutable Mutex listTextsMutex_;
  std::shared_ptr<const ListTexts> lastListTexts_ GUARDED_BY(listTextsMutex_);
  std::vector<std::uint32_t> tradingDays_;
  std::size_t rangeTradingDays_ = 0;  // of tradingDays_, the range's own
  Horizons horizons_{{}, 0};
  PickSink* picks_ = nullptr;
  std::size_t picksHandedOn_ = 0;                   // the days whose picks went to picks_
  std::vector<std::optional<double>> indexValues_;  // by trading day
};

}  // namespace stockscreen
