// The follow-up of a range's days: the averages in extended precision as the groups' are, the
// follow-up change as the performance is, left out where it cannot be ranked. A day's horizons
// are followed as the days they fall on are kept, from those days' target prices, and at the
// end from the quote files for those that no day kept was; its picks wait only until then.
#include "eval/followup.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "eval/performance.h"
#include "eval/price_text.h"
#include "platform/compiler.h"
#include "text/numbers.h"

namespace stockscreen {

namespace {

// A price in 32 bits: digits << 4 | decimals, which stands for digits / 10^decimals correctly
// rounded, for digits below 2^28 and at most 9 decimals; kWholePrice for a price kept whole
// instead. A price is put in 32 bits only when that gives back the very same double.
constexpr std::uint32_t kWholePrice = 0xFFFFFFFF;
// Decimals fill the low four bits and stop at 9, while kWholePrice has 15 there, so no compact
// price can be mistaken for it, not even one with the largest digits.
constexpr int kMostCompactDecimals = 9;

bool sameDouble(double a, double b) {
  // Comparing bits tells -0.0 from 0.0, which == would not; a price of -0.0 therefore fails the
  // round trip and is kept whole.
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Each of these powers is exact in a double, and the index is a decimals count from 0 to 9.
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
  // For 12.5 the first try scales by 100 to 1250, and 1250 / 100 gives 12.5 back, so the code is
  // 1250 << 4 | 2 = 20002.
  for (int decimals : kDecimalsTried) {
    double scaled = std::nearbyint(price * kPowersOfTen[decimals]);
    // Written as a negation so that a NaN is skipped too. The upper bound leaves room for the
    // shift by four: 3000000 at two decimals would need 300000000 digits, over 2^28 = 268435456,
    // but it fits at none.
    if (!(scaled >= 0 && scaled < 0x1p28)) continue;
    auto digits = static_cast<std::uint32_t>(scaled);
    // The scaling and rounding above may be inexact, so digits count only once they are seen to
    // give back the same bits.
    if (sameDouble(quotientOf(digits, decimals), price)) {
      return digits << 4 | static_cast<std::uint32_t>(decimals);
    }
  }
  return kWholePrice;
}

// Undoes compactPrice. Callers must test for kWholePrice first, as its low bits would index past
// the powers of ten.
double expandPrice(std::uint32_t code) {
  return quotientOf(code >> 4, static_cast<int>(code & 0xf));
}

// A pick's price text at a horizon kept whole: its place among the day's whole texts, marked
// by the top bit, which no price text code has.
constexpr std::uint32_t kWholeTextBit = 0x80000000u;

// A stock's price on a trading day, as a horizon takes it: its text's code (priceTextCode), or
// kWholePriceText and its text, and the text converted; kNoPriceText where no quote gave one.
struct HorizonPrice {
  std::uint32_t code = kWholePriceText;
  // A view into the caller's texts or quotes, good only while the horizons are being followed;
  // followHorizonsAt copies what it has to keep.
  std::string_view text;
  double value = 0;
};

// The first row of each code of a stock list, as every row of a code has its prices.
std::unordered_map<std::string_view, std::size_t> firstRowsOf(
    const std::vector<std::string>& codes) {
  std::unordered_map<std::string_view, std::size_t> rows;
  rows.reserve(codes.size());
  // Going backwards lets the first row of a repeated code overwrite the later ones. The keys are
  // views into `codes`, which must outlive the map.
  for (std::size_t row = codes.size(); row-- > 0;) rows[codes[row]] = row;
  return rows;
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

// Swapping with empty temporaries frees the memory at once, where clear() would keep the capacity.
// From here on keep() only notes dates. Picks already handed on hold their own share of their
// list's texts, so they are not affected.
void Followup::letGo() noexcept {
  gaveUp_ = true;
  std::vector<FollowupDay>().swap(days_);
  std::vector<std::optional<double>>().swap(lastPrices_);
  std::vector<std::vector<std::string>>().swap(lists_);
  std::vector<std::vector<std::size_t>>().swap(rowsOnLastDay_);
  std::vector<std::shared_ptr<const ListTexts>>().swap(listTexts_);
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
      // An unranked row's price is kept too, since an earlier day may have ranked the same stock
      // and be followed to this day.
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
    // Only ranked rows get an entry, and only those marked kWholePrice get one in wholePrices.
    // Readers must walk `ranked` in order with a cursor for each: if rows 0 and 2 are ranked, row
    // 2's price is prices[1].
    day.prices.push_back(price);
    if (price == kWholePrice) day.wholePrices.push_back(row.targetNumber);
  }
  // A range may keep many such days, so the spare capacity left by push_back is given back.
  day.prices.shrink_to_fit();
  day.wholePrices.shrink_to_fit();
  day.line.markedChange.finish();
  day.line.unmarkedChange.finish();
  return day;
}

FollowupDay Followup::take(const StockTable& table, const GroupTable& groups,
                           const std::vector<std::size_t>& ranked, std::uint32_t date,
                           std::uint32_t referenceDay) const {
  FollowupDay day = take(table, date, referenceDay);
  if (picks_ == nullptr) return day;
  const std::size_t rows = table.stocks.size();
  day.groups = groups;
  // The texts of the list kept last, when the day's are the same: most days read one list.
  {
    // The lock covers only the copying of the pointer. The comparison below runs outside it, and
    // the shared copy keeps those texts alive even if keep() publishes another list meanwhile.
    MutexLock lock(listTextsMutex_);
    day.texts = lastListTexts_;
  }
  if (day.texts != nullptr && !sameTexts(table, *day.texts)) day.texts.reset();
  // Only a list that differs from the one kept last has its texts copied; otherwise the day
  // carries just the shared pointer.
  if (day.texts == nullptr) {
    day.names.reserve(rows);
    day.classes.reserve(rows);
    day.groupLetters.reserve(rows);
    for (const StockRow& row : table.stocks) {
      day.names.push_back(row.name);
      day.classes.push_back(row.rankClass);
      day.groupLetters.push_back(row.groupLetter);
    }
  }
  day.priceCodes.assign(rows, kNoPriceText);
  // Each ranked row's place among the ranked rows in stock-list order.
  std::vector<std::uint32_t> places(rows, 0);
  std::uint32_t place = 0;
  for (std::size_t i = 0; i < rows; ++i) {
    const StockRow& row = table.stocks[i];
    if (hasTargetQuote(row)) {
      const std::string_view text = fieldText(row.targetPrice);
      day.priceCodes[i] = priceTextCode(text);
      if (day.priceCodes[i] == kWholePriceText) {
        // The top bit marks an index into wholePriceTexts, so the third such text of the day gets
        // 0x80000002.
        day.priceCodes[i] = kWholeTextBit | static_cast<std::uint32_t>(day.wholePriceTexts.size());
        day.wholePriceTexts.emplace_back(text);
      }
    }
    if (!isRanked(row)) continue;
    day.changes.push_back(row.performance);
    // Places count ranked rows only. With rows 0, 2 and 5 ranked they get places 0, 1 and 2, and a
    // ranking of rows 5, 0, 2 becomes rankOrder 2, 0, 1 below.
    places[i] = place++;
  }
  day.rankOrder.reserve(ranked.size());
  for (std::size_t row : ranked) day.rankOrder.push_back(places[row]);
  // One cell per ranked place and horizon, at place * count + horizon. A cell that is never filled
  // reads as a stock without a price then.
  day.horizonTexts.assign(day.changes.size() * horizons_.count, kNoPriceText);
  return day;
}

void Followup::followTo(const std::vector<std::uint32_t>& tradingDays, const Horizons& horizons,
                        PickSink* picks) {
  tradingDays_ = tradingDays;
  // Remembers how many days are the range's own, because addTradingDays later appends to the same
  // vector.
  rangeTradingDays_ = tradingDays_.size();
  horizons_ = horizons;
  picks_ = picks;
}

bool Followup::sameTexts(const StockTable& table, const ListTexts& texts) {
  if (table.stocks.size() != texts.names.size()) return false;
  for (std::size_t i = 0; i < table.stocks.size(); ++i) {
    const StockRow& row = table.stocks[i];
    if (row.code != texts.codes[i] || row.name != texts.names[i] ||
        row.rankClass != texts.classes[i] || row.groupLetter != texts.groupLetters[i]) {
      return false;
    }
  }
  return true;
}

bool Followup::sameList(const FollowupDay& day) const {
  // Only the list kept last is compared, so going back to an earlier list adds a new entry.
  if (lists_.empty() || day.codes != lists_.back()) return false;
  if (picks_ == nullptr) return true;
  // take() has already compared the rows with these texts, so the pointer is enough. It differs
  // when another list was kept after the day was taken, and the day's list then counts as new.
  if (day.texts != nullptr) return day.texts == listTexts_.back();
  const ListTexts& texts = *listTexts_.back();
  return day.names == texts.names && day.classes == texts.classes &&
         day.groupLetters == texts.groupLetters;
}

void Followup::keep(FollowupDay&& day) {
  if (gaveUp_) {
    noteDate(day.line.date);
    return;
  }
  // The room first, so that what follows allocates nothing and the day is kept whole, but for
  // the horizons, whose memory running out gives up the whole follow-up.
  const bool newList = !sameList(day);
  days_.reserve(days_.size() + 1);
  if (newList) lists_.reserve(lists_.size() + 1);
  if (newList && picks_ != nullptr) listTexts_.reserve(listTexts_.size() + 1);
  if (newList) lists_.push_back(std::move(day.codes));
  if (newList && picks_ != nullptr) {
    listTexts_.push_back(day.texts != nullptr
                             ? day.texts
                             : std::make_shared<const ListTexts>(
                                   ListTexts{lists_.back(), std::move(day.names),
                                             std::move(day.classes), std::move(day.groupLetters)}));
    // Publishes the texts to the threads that are taking later days; one that copied the earlier
    // pointer goes on with its own share.
    MutexLock lock(listTextsMutex_);
    lastListTexts_ = listTexts_.back();
  }
  day.texts.reset();
  // When the list was not new these still hold their contents, and they must go before the day is
  // stored for the rest of the range.
  std::vector<std::string>().swap(day.codes);
  std::vector<std::string>().swap(day.names);
  std::vector<char>().swap(day.classes);
  std::vector<char>().swap(day.groupLetters);
  // Right in both cases: a new list was just appended, and one that is not new equals the last.
  day.list = lists_.size() - 1;
  // The trading days must be in ascending order for this search. A date past them all gets their
  // count as its position, and the check further down then follows nothing to it.
  day.position = static_cast<std::size_t>(
      std::lower_bound(tradingDays_.begin(), tradingDays_.end(), day.line.date) -
      tradingDays_.begin());
  // One bit per horizon, lowest first: three horizons give 0b111. Without trading days nothing is
  // open and the line has no horizons.
  day.openHorizons = tradingDays_.empty() ? 0 : (1u << horizons_.count) - 1;
  day.line.horizonCount = tradingDays_.empty() ? 0 : horizons_.count;
  // Only the newest day's prices by row are held; those of the day before, now in `day`, are freed
  // on the next line.
  lastPrices_.swap(day.targetPrices);
  std::vector<std::optional<double>>().swap(day.targetPrices);
  // The target texts are needed only until this call ends, so they move into locals before the day
  // itself is moved into days_.
  const std::vector<std::uint32_t> priceCodes = std::move(day.priceCodes);
  const std::vector<std::string> wholePriceTexts = std::move(day.wholePriceTexts);
  std::vector<std::uint32_t>().swap(day.priceCodes);
  std::vector<std::string>().swap(day.wholePriceTexts);
  noteDate(day.line.date);
  days_.push_back(std::move(day));
  const std::size_t kept = days_.back().list;
  const std::size_t position = days_.back().position;
  if (position >= rangeTradingDays_ || horizons_.count == 0) return;
  // The horizons that fall on this day, from its prices, by code where a day read another list.
  std::optional<std::unordered_map<std::string_view, std::size_t>> rows;
  followHorizonsAt(
      position, [&](const FollowupDay& earlier, std::size_t row) -> std::optional<HorizonPrice> {
        std::size_t here = row;
        if (earlier.list != kept) {
          // Built at most once per kept day, and only if some earlier day with a horizon here read
          // another list.
          if (!rows) rows = firstRowsOf(lists_[kept]);
          auto found = rows->find(lists_[earlier.list][row]);
          if (found == rows->end()) return std::nullopt;
          here = found->second;
        }
        if (here >= lastPrices_.size() || !lastPrices_[here]) return std::nullopt;
        // Without picks there are no codes, yet the price still counts in the averages; only its
        // text is missing.
        std::uint32_t code = here < priceCodes.size() ? priceCodes[here] : kNoPriceText;
        if (code == kNoPriceText || (code & kWholeTextBit) == 0) {
          return HorizonPrice{code, {}, *lastPrices_[here]};
        }
        return HorizonPrice{kWholePriceText, wholePriceTexts[code & ~kWholeTextBit],
                            *lastPrices_[here]};
      });
  // Has to come after the following, which may have closed the last open horizon of earlier days.
  handOnPicks();
}

template <typename PriceOf>
void Followup::followHorizonsAt(std::size_t position, PriceOf priceOf) {
  const std::uint32_t date = tradingDays_[position];
  for (FollowupDay& day : days_) {
    if (day.openHorizons == 0 || day.position >= position) continue;
    for (std::size_t h = 0; h < horizons_.count; ++h) {
      // Horizons count trading days, not calendar days: a day at position 10 with a horizon of 5
      // is followed at position 15 and nowhere else.
      if ((day.openHorizons >> h & 1u) == 0 || day.position + horizons_.days[h] != position) {
        continue;
      }
      HorizonFollowup& horizon = day.line.horizons[h];
      horizon.date = date;
      std::size_t nextWhole = 0;  // the next of the day's prices kept whole
      for (std::size_t i = 0, place = 0; i < day.ranked.size(); ++i) {
        if (!day.ranked[i]) continue;
        // Both cursors must advance for every ranked row before any `continue` below, or the rows
        // after a stock without a price would be given another stock's price.
        const std::uint32_t compact = day.prices[place++];
        const double dayPrice =
            compact == kWholePrice ? day.wholePrices[nextWhole++] : expandPrice(compact);
        std::optional<HorizonPrice> price = priceOf(day, i);
        if (!price) continue;
        if (picks_ != nullptr) {
          // Quotes come as plain text and are coded here; a price from a kept day mostly brings
          // its code along.
          std::uint32_t code =
              price->code == kWholePriceText ? priceTextCode(price->text) : price->code;
          if (code == kWholePriceText) {
            code = kWholeTextBit | static_cast<std::uint32_t>(day.wholeTexts.size());
            day.wholeTexts.emplace_back(price->text);
          }
          // `place` has already moved on, hence the minus one. With three horizons, the third
          // ranked row at h = 1 fills cell 2 * 3 + 1 = 7. The text is stored before the change is
          // computed, so it stays even where no change can be.
          day.horizonTexts[(place - 1) * horizons_.count + h] = code;
        }
        float change;
        if (!computeChange(price->value, dayPrice, change)) continue;
        (day.marked[i] ? horizon.marked : horizon.unmarked).add(change);
      }
      horizon.marked.finish();
      horizon.unmarked.finish();
      // Closing the bit keeps the horizon from being followed and added up a second time; 0b111
      // becomes 0b101 after horizon 1.
      day.openHorizons &= ~(1u << h);
    }
  }
}

void Followup::addTradingDays(const std::vector<std::uint32_t>& after) {
  for (std::uint32_t date : after) {
    // Dates not later than the last are dropped, which keeps the days ascending and unique, as the
    // binary searches need.
    if (tradingDays_.empty() || date > tradingDays_.back()) tradingDays_.push_back(date);
  }
}

std::vector<std::uint32_t> Followup::horizonDaysToRead() const {
  std::vector<std::uint32_t> dates;
  for (const FollowupDay& day : days_) {
    for (std::size_t h = 0; h < horizons_.count; ++h) {
      const std::size_t position = day.position + horizons_.days[h];
      // A position past the end means the quote files stop before that horizon, so there is no day
      // to read for it.
      if ((day.openHorizons >> h & 1u) != 0 && position < tradingDays_.size()) {
        dates.push_back(tradingDays_[position]);
      }
    }
  }
  // Several days can need the same date: position 3 with a horizon of 5 and position 7 with a
  // horizon of 1 both fall on 8.
  std::sort(dates.begin(), dates.end());
  dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
  return dates;
}

void Followup::followWithQuotes(std::uint32_t date, const std::vector<QuoteRow>& quotes) {
  auto at = std::lower_bound(tradingDays_.begin(), tradingDays_.end(), date);
  // A date that is not a trading day matches no position, so its quotes are ignored.
  if (at == tradingDays_.end() || *at != date) return;
  // The last quote of each code in file order.
  std::unordered_map<std::string_view, std::size_t> last;
  last.reserve(quotes.size());
  // Later rows overwrite earlier ones, so the last quote wins, while for a stock list the first
  // row of a code does.
  for (std::size_t q = 0; q < quotes.size(); ++q) last[quotes[q].code] = q;
  followHorizonsAt(
      static_cast<std::size_t>(at - tradingDays_.begin()),
      [&](const FollowupDay& day, std::size_t row) -> std::optional<HorizonPrice> {
        auto found = last.find(lists_[day.list][row]);
        if (found == last.end()) return std::nullopt;
        std::string_view text = fieldText(quotes[found->second].price);
        return HorizonPrice{kWholePriceText, text, parsePrice(quotes[found->second].price)};
      });
}

void Followup::finishHorizons() {
  // A horizon closed here without being followed keeps date 0 and its empty price cells, which is
  // how line() and the picks know it was not reached.
  for (FollowupDay& day : days_) day.openHorizons = 0;
  handOnPicks();
}

void Followup::setIndexValues(std::vector<std::optional<double>> values) {
  indexValues_ = std::move(values);
}

void Followup::handOnPicks() {
  // Stops at the first day with an open horizon, even if later days are done, so that the sink
  // gets the days in order; the counter hands each on once.
  for (; picksHandedOn_ < days_.size() && days_[picksHandedOn_].openHorizons == 0;
       ++picksHandedOn_) {
    if (picks_ != nullptr) handOnPicksOf(days_[picksHandedOn_]);
  }
}

void Followup::handOnPicksOf(FollowupDay& day) {
  PickedDay picked;
  picked.date = day.line.date;
  picked.horizonCount = horizons_.count;
  for (std::size_t h = 0; h < horizons_.count; ++h) {
    picked.horizonDates[h] = day.line.horizons[h].date;
  }
  picked.list = listTexts_[day.list];
  picked.rows.reserve(day.prices.size());
  picked.marks.reserve(day.prices.size());
  for (std::size_t i = 0; i < day.ranked.size(); ++i) {
    if (!day.ranked[i]) continue;
    picked.rows.push_back(static_cast<std::uint32_t>(i));
    picked.marks.push_back(day.marked[i] ? 'J' : 'N');
  }
  // Prices are copied because line() still reads them from the day, while the changes, ranking and
  // horizon texts below are moved, as only the picks use them.
  picked.prices = day.prices;
  picked.wholePrices = day.wholePrices;
  picked.changes = std::move(day.changes);
  picked.rankOrder = std::move(day.rankOrder);
  picked.horizonTexts = std::move(day.horizonTexts);
  picked.wholeTexts = std::move(day.wholeTexts);
  picked.groups = day.groups;
  std::vector<float>().swap(day.changes);
  std::vector<std::uint32_t>().swap(day.rankOrder);
  std::vector<std::uint32_t>().swap(day.horizonTexts);
  std::vector<std::string>().swap(day.wholeTexts);
  picks_->take(std::move(picked));
}

// The reader keeps a reference to `day`, which must outlive it. Prices are expanded once up front
// because a whole price can be found only by walking the places in order, while pick() may be
// asked for any k.
PickReader::PickReader(const PickedDay& day) : day_(day) {
  prices_.reserve(day.prices.size());
  std::size_t nextWhole = 0;
  for (std::uint32_t code : day.prices) {
    prices_.push_back(code == kWholePrice ? day.wholePrices[nextWhole++] : expandPrice(code));
  }
  pick_.date = day.date;
  pick_.horizonCount = day.horizonCount;
  for (std::size_t h = 0; h < day.horizonCount; ++h) pick_.horizons[h].date = day.horizonDates[h];
}

const Pick& PickReader::pick(std::size_t k) {
  // With rankOrder 2, 0, 1, pick 0 is place 2, and rows[2] gives its stock-list row; marks,
  // changes and prices go by place, the list's texts by row.
  const std::uint32_t place = day_.rankOrder[k];
  const std::size_t row = day_.rows[place];
  const ListTexts& list = *day_.list;
  pick_.code = fieldText(list.codes[row]);
  pick_.name = fieldText(list.names[row]);
  pick_.rankClass = list.classes[row];
  pick_.groupLetter = list.groupLetters[row];
  pick_.mark = day_.marks[place];
  pick_.change = day_.changes[place];
  // The same Pick is filled again on each call, so optional values must be cleared or they would
  // carry over from the pick before.
  pick_.groupAverage.reset();
  int group = groupIndex(pick_.groupLetter);
  if (group >= 0 && day_.groups[static_cast<std::size_t>(group)].count > 0) {
    pick_.groupAverage = day_.groups[static_cast<std::size_t>(group)].average;
  }
  for (std::size_t h = 0; h < day_.horizonCount; ++h) {
    Pick::AtHorizon& at = pick_.horizons[h];
    at.priceText = std::string_view();
    at.change.reset();
    const std::uint32_t code = day_.horizonTexts[place * day_.horizonCount + h];
    if (code == kNoPriceText) continue;
    if ((code & kWholeTextBit) != 0) {
      at.priceText = day_.wholeTexts[code & ~kWholeTextBit];
    } else {
      // Each horizon has its own buffer, since priceText is a view into it and all horizons of a
      // pick must hold at the same time.
      priceTextOf(code, texts_[h]);
      at.priceText = texts_[h];
    }
    float change;
    if (computeChange(parsePrice(at.priceText), prices_[place], change)) at.change = change;
  }
  return pick_;
}

void Followup::pairWithLastDay() {
  rowsOnLastDay_.clear();
  // With a single list every row already matches itself, so no pairing is needed.
  if (days_.empty() || lists_.size() < 2) return;
  const std::size_t lastList = days_.back().list;
  // The first row of each code on the last day, as every row of a code has its prices.
  std::unordered_map<std::string_view, std::size_t> lastRows;
  const std::vector<std::string>& lastCodes = lists_[lastList];
  for (std::size_t row = lastCodes.size(); row-- > 0;) lastRows[lastCodes[row]] = row;
  rowsOnLastDay_.resize(lists_.size());
  for (std::size_t list = 0; list < lists_.size(); ++list) {
    // The last day's own list keeps an empty entry, as rowOnLastDay returns its rows unchanged.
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
  // kNoRow is the largest size_t, so the bounds check in line() turns it down along with rows
  // without a price.
  if (day.list >= rowsOnLastDay_.size() || rowsOnLastDay_[day.list].empty()) return kNoRow;
  return rowsOnLastDay_[day.list][row];
}

FollowupLine Followup::line(std::size_t k) const noexcept {
  const FollowupDay& day = days_[k];
  // Works on a copy and leaves the kept day as it is, which lets lines be made at the same time
  // once pairing and following are over.
  FollowupLine line = day.line;
  line.followupDate = lastDate();
  std::size_t next = 0;       // the price of the next ranked row
  std::size_t nextWhole = 0;  // and the next price kept whole
  for (std::size_t i = 0; i < day.ranked.size(); ++i) {
    if (!day.ranked[i]) continue;
    // Both cursors move before the last day's price is looked up, so a stock that has left the
    // list does not shift the prices of those after it.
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
  if (tradingDays_.empty()) return line;
  const std::size_t lastPosition = days_.back().position;
  line.followupTradingDays = static_cast<std::uint32_t>(lastPosition - day.position);
  // The last day kept has no time to follow, so its index change stays empty rather than zero.
  if (lastPosition > day.position) line.indexFollowup = indexChange(day.position, lastPosition);
  for (std::size_t h = 0; h < line.horizonCount; ++h) {
    HorizonFollowup& horizon = line.horizons[h];
    if (horizon.date == 0) continue;
    horizon.indexChange = indexChange(day.position, day.position + horizons_.days[h]);
    // An average over no stocks means nothing, so the spread needs at least one on each side.
    if (horizon.marked.count > 0 && horizon.unmarked.count > 0) {
      horizon.spread = horizon.marked.average - horizon.unmarked.average;
    }
  }
  return line;
}

std::optional<float> Followup::indexChange(std::size_t from, std::size_t to) const noexcept {
  // Only `to` is checked against the size, so `from` must not be greater, as holds for both calls
  // in line(). With no index values set, every change is empty.
  if (to >= indexValues_.size() || !indexValues_[from] || !indexValues_[to]) return std::nullopt;
  float change;
  if (!computeChange(*indexValues_[to], *indexValues_[from], change)) return std::nullopt;
  return change;
}

}  // namespace stockscreen
