// The follow-up of a range's days: the averages in extended precision as the groups' are, the
// follow-up change as the performance is, left out where it cannot be ranked.
#include "eval/followup.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <utility>

#include "eval/extended.h"
#include "eval/performance.h"
#include "text/numbers.h"

namespace stockscreen {

namespace {

// A price in 32 bits: digits << 4 | decimals, which stands for digits / 10^decimals correctly
// rounded, for digits below 2^28 and at most 9 decimals; kWholePrice for a price kept whole
// instead. A price is put in 32 bits only when that gives back the very same double.
constexpr std::uint32_t kWholePrice = 0xFFFFFFFF;
constexpr int kMostCompactDecimals = 9;

bool sameDouble(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// digits / 10^decimals correctly rounded: the quotient of two doubles that hold them exactly
// where the floating-point unit rounds it to a double once, else the exact integer one.
double quotientOf(std::uint32_t digits, int decimals) {
#if FLT_EVAL_METHOD == 0
  return static_cast<double>(digits) / kPowersOfTen[decimals];
#else
  return decimalQuotient(digits, static_cast<std::size_t>(decimals));
#endif
}

// Two decimals first, as most prices have.
std::uint32_t compactPrice(double price) {
  static constexpr int kDecimalsTried[] = {2, 0, 1, 3, 4, 5, 6, 7, 8, kMostCompactDecimals};
  for (int decimals : kDecimalsTried) {
    double scaled = std::nearbyint(price * kPowersOfTen[decimals]);
    if (!(scaled >= 0 && scaled < 0x1p28)) continue;
    auto digits = static_cast<std::uint32_t>(scaled);
    if (sameDouble(quotientOf(digits, decimals), price)) {
      return digits << 4 | static_cast<std::uint32_t>(decimals);
    }
  }
  return kWholePrice;
}

double expandPrice(std::uint32_t code) {
  return quotientOf(code >> 4, static_cast<int>(code & 0xf));
}

}  // namespace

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
  prepareDay(table, date, referenceDay);
  keepPreparedDay();
}

void Followup::prepareDay(const StockTable& table, std::uint32_t date, std::uint32_t referenceDay) {
  dropPreparedDay();
  preparedDate_ = date;
  if (gaveUp_) {
    prepared_ = true;
    return;
  }
  Day day;
  day.line.date = date;
  day.line.referenceDay = referenceDay;
  std::size_t rows = table.stocks.size();
  day.ranked.assign(rows, false);
  day.marked.assign(rows, false);
  std::vector<std::optional<double>> prices(rows, std::nullopt);
  for (std::size_t i = 0; i < rows; ++i) {
    const StockRow& row = table.stocks[i];
    if (!isRanked(row)) {
      if (hasTargetQuote(row)) prices[i] = parsePrice(row.targetPrice);
      continue;
    }
    // A ranked row's target price is converted already.
    prices[i] = row.targetNumber;
    bool marked = row.mark == 'J';
    (marked ? day.line.markedChange : day.line.unmarkedChange).add(row.performance);
    day.ranked[i] = true;
    day.marked[i] = marked;
    std::uint32_t price = compactPrice(row.targetNumber);
    day.prices.push_back(price);
    if (price == kWholePrice) day.wholePrices.push_back(row.targetNumber);
  }
  day.prices.shrink_to_fit();
  day.wholePrices.shrink_to_fit();
  day.line.markedChange.finish();
  day.line.unmarkedChange.finish();
  // The room the day takes among the days, so that keeping it allocates nothing.
  days_.reserve(days_.size() + 1);
  preparedDay_ = std::move(day);
  preparedPrices_ = std::move(prices);
  prepared_ = true;
}

void Followup::keepPreparedDay() noexcept {
  if (!prepared_) return;
  if (!gaveUp_) {
    days_.push_back(std::move(preparedDay_));
    lastPrices_.swap(preparedPrices_);
  }
  noteDate(preparedDate_);
  dropPreparedDay();
}

void Followup::dropPreparedDay() noexcept {
  prepared_ = false;
  preparedDay_ = Day();
  std::vector<std::optional<double>>().swap(preparedPrices_);
}

FollowupLine Followup::line(std::size_t k) const noexcept {
  const Day& day = days_[k];
  FollowupLine line = day.line;
  line.followupDate = lastDate();
  std::size_t next = 0;       // the price of the next ranked row
  std::size_t nextWhole = 0;  // and the next price kept whole
  for (std::size_t i = 0; i < day.ranked.size(); ++i) {
    if (!day.ranked[i]) continue;
    std::uint32_t code = day.prices[next++];
    double price = code == kWholePrice ? day.wholePrices[nextWhole++] : expandPrice(code);
    // The stock list is the same file for every day, so a row is the same stock.
    if (i >= lastPrices_.size() || !lastPrices_[i]) continue;
    float change;
    if (!computeChange(*lastPrices_[i], price, change)) continue;
    (day.marked[i] ? line.markedFollowup : line.unmarkedFollowup).add(change);
  }
  line.markedFollowup.finish();
  line.unmarkedFollowup.finish();
  return line;
}

}  // namespace stockscreen
