// The follow-up of a range's days: the averages in extended precision as the groups' are, the
// follow-up change as the performance is, left out where it cannot be ranked.
#include "eval/followup.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "eval/performance.h"
#include "platform/compiler.h"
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
  if constexpr (kDoubleDivisionRoundsOnce) {
    return static_cast<double>(digits) / kPowersOfTen[decimals];
  }
  return decimalQuotient(digits, static_cast<std::size_t>(decimals));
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

void Followup::noteDate(std::uint32_t date) noexcept {
  if (!noted_) firstDate_ = date;
  noted_ = true;
  lastDate_ = date;
}

void Followup::giveUp(std::uint32_t date) noexcept {
  noteDate(date);
  letGo();
}

void Followup::letGo() noexcept {
  gaveUp_ = true;
  std::vector<FollowupDay>().swap(days_);
  std::vector<std::optional<double>>().swap(lastPrices_);
  std::vector<std::vector<std::string>>().swap(lists_);
  std::vector<std::vector<std::size_t>>().swap(rowsOnLastDay_);
}

FollowupDay Followup::take(const StockTable& table, std::uint32_t date,
                           std::uint32_t referenceDay) {
  FollowupDay day;
  day.line.date = date;
  day.line.referenceDay = referenceDay;
  std::size_t rows = table.stocks.size();
  day.ranked.assign(rows, false);
  day.marked.assign(rows, false);
  day.targetPrices.assign(rows, std::nullopt);
  day.codes.reserve(rows);
  for (std::size_t i = 0; i < rows; ++i) {
    const StockRow& row = table.stocks[i];
    day.codes.push_back(row.code);
    if (!isRanked(row)) {
      if (hasTargetQuote(row)) day.targetPrices[i] = parsePrice(row.targetPrice);
      continue;
    }
    // A ranked row's target price is converted already.
    day.targetPrices[i] = row.targetNumber;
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
  return day;
}

void Followup::keep(FollowupDay&& day) {
  if (gaveUp_) {
    noteDate(day.line.date);
    return;
  }
  // The room first, so that what follows allocates nothing and the day is kept whole.
  const bool newList = lists_.empty() || day.codes != lists_.back();
  days_.reserve(days_.size() + 1);
  if (newList) lists_.reserve(lists_.size() + 1);
  if (newList) lists_.push_back(std::move(day.codes));
  std::vector<std::string>().swap(day.codes);
  day.list = lists_.size() - 1;
  lastPrices_.swap(day.targetPrices);
  std::vector<std::optional<double>>().swap(day.targetPrices);
  noteDate(day.line.date);
  days_.push_back(std::move(day));
}

void Followup::pairWithLastDay() {
  rowsOnLastDay_.clear();
  if (days_.empty() || lists_.size() < 2) return;
  const std::size_t lastList = days_.back().list;
  // The first row of each code on the last day, as every row of a code has its prices.
  std::unordered_map<std::string_view, std::size_t> lastRows;
  const std::vector<std::string>& lastCodes = lists_[lastList];
  for (std::size_t row = lastCodes.size(); row-- > 0;) lastRows[lastCodes[row]] = row;
  rowsOnLastDay_.resize(lists_.size());
  for (std::size_t list = 0; list < lists_.size(); ++list) {
    if (list == lastList) continue;
    std::vector<std::size_t>& rows = rowsOnLastDay_[list];
    rows.reserve(lists_[list].size());
    for (const std::string& code : lists_[list]) {
      auto found = lastRows.find(code);
      rows.push_back(found == lastRows.end() ? kNoRow : found->second);
    }
  }
}

std::size_t Followup::rowOnLastDay(const FollowupDay& day, std::size_t row) const noexcept {
  if (day.list == days_.back().list) return row;
  if (day.list >= rowsOnLastDay_.size() || rowsOnLastDay_[day.list].empty()) return kNoRow;
  return rowsOnLastDay_[day.list][row];
}

FollowupLine Followup::line(std::size_t k) const noexcept {
  const FollowupDay& day = days_[k];
  FollowupLine line = day.line;
  line.followupDate = lastDate();
  std::size_t next = 0;       // the price of the next ranked row
  std::size_t nextWhole = 0;  // and the next price kept whole
  for (std::size_t i = 0; i < day.ranked.size(); ++i) {
    if (!day.ranked[i]) continue;
    std::uint32_t code = day.prices[next++];
    double price = code == kWholePrice ? day.wholePrices[nextWhole++] : expandPrice(code);
    std::size_t last = rowOnLastDay(day, i);
    if (last >= lastPrices_.size() || !lastPrices_[last]) continue;
    float change;
    if (!computeChange(*lastPrices_[last], price, change)) continue;
    (day.marked[i] ? line.markedFollowup : line.unmarkedFollowup).add(change);
  }
  line.markedFollowup.finish();
  line.unmarkedFollowup.finish();
  return line;
}

}  // namespace stockscreen
