// The axis takes its step from 1, 2 and 5 times a power of ten and its ends from the quartiles
// of the changes; the bands grow with the square root of their number of stocks.
#include "report/chart_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "eval/performance.h"

namespace stockscreen {

namespace chart_layout {

namespace {

// The first of 1, 2 and 5 times a power of ten that is at least `raw`. Only multiplications and
// divisions by ten, so every platform finds the same step.
double niceStep(double raw) {
  // Brings the power of ten to where magnitude <= raw < 10 * magnitude, so raw must be positive
  // and finite; chartAxis passes at least 1/8.
  double magnitude = 1;
  while (raw >= 10 * magnitude) magnitude *= 10;
  while (raw < magnitude) magnitude /= 10;
  for (double factor : {1.0, 2.0, 5.0}) {
    if (factor * magnitude >= raw) return factor * magnitude;
  }
  // Reached when raw lies above 5 * magnitude: 7 gives 10.
  return 10 * magnitude;
}

bool isFree(const Spans& spans, double left, double right) {
  for (const auto& [l, r] : spans) {
    // Neighbouring texts keep 3 units between them; a gap of exactly 3 still counts as free.
    if (left < r + 3 && right + 3 > l) return false;
  }
  return true;
}

}  // namespace

double xOf(const ChartAxis& axis, double value) {
  // The division below needs high above low, which chartAxis ensures by widening a narrow range.
  double clamped = std::clamp(value, axis.low, axis.high);
  return kPlotLeft + (clamped - axis.low) / (axis.high - axis.low) * (kPlotRight - kPlotLeft);
}

double jitter(std::size_t row) {
  // The product wraps modulo 2^32 and its top ten bits, 0 to 1023, give the place: row 0 gives 0,
  // row 1 gives 632 / 1023, about 0.62.
  std::uint32_t mixed = static_cast<std::uint32_t>(row) * 2654435761u;
  return static_cast<double>(mixed >> 22) / 1023.0;
}

std::vector<Band> makeBands(const StockTable& table, const std::vector<std::size_t>& ranked) {
  std::vector<Band> byGroup(kNoGroup + 1);
  for (std::size_t group = 0; group <= kNoGroup; ++group) byGroup[group].group = group;
  for (std::size_t row : ranked) {
    int group = groupIndex(table.stocks[row].groupLetter);
    byGroup[group < 0 ? kNoGroup : static_cast<std::size_t>(group)].rows.push_back(row);
  }
  std::vector<Band> bands;
  for (Band& band : byGroup) {
    if (!band.rows.empty()) bands.push_back(std::move(band));
  }
  return bands;
}

double placeBands(std::vector<Band>& bands, std::vector<double>& tickRows) {
  double top = kTitleHeight, sinceTicks = 0;
  for (Band& band : bands) {
    // Tested before a band is placed, so a tick row stands only between bands, never above the
    // first or below the last.
    if (sinceTicks > kTickRowEvery) {
      tickRows.push_back(top + kTickRowHeight - 5);
      top += kTickRowHeight;
      sinceTicks = 0;
    }
    band.top = top;
    band.dotTop = top + kLabelRows * kLabelRowHeight + 4;
    // 25 stocks or fewer get the least height of 36, 100 get 56, and from 676 on the height stays
    // at 120.
    band.dotHeight = std::clamp(16 + 4 * std::sqrt(static_cast<double>(band.rows.size())),
                                kLeastDotHeight, 120.0);
    double next = band.dotTop + band.dotHeight + kBandGap;
    sinceTicks += next - top;
    top = next;
  }
  return top;
}

std::pair<long, long> tickRange(const ChartAxis& axis) {
  long first = std::lround(axis.low / axis.step), last = std::lround(axis.high / axis.step);
  // With low -100 and step 200, the quotient -0.5 rounds to -1, a tick at -200 outside the axis,
  // so the first tick becomes 0. The small tolerance absorbs rounding errors.
  if (static_cast<double>(first) * axis.step < axis.low - axis.step / 1024) ++first;
  return {first, last};
}

int placeLabel(Spans (&rows)[2], double x, double half, double& centre) {
  for (double shift = 0; shift <= kLabelShiftMost; shift += 4) {
    for (double sign : {1.0, -1.0}) {
      double at = std::clamp(x + sign * shift, kPlotLeft - 10 + half, kWidth - 12 - half);
      // The lower row, nearer the dots, is tried first.
      for (int r = 1; r >= 0; --r) {
        if (!isFree(rows[r], at - half, at + half)) continue;
        rows[r].emplace_back(at - half, at + half);
        centre = at;
        return r;
      }
      // Without a shift both signs give the same place.
      if (shift == 0) break;
    }
  }
  return -1;
}

}  // namespace chart_layout

using chart_layout::kLeastChange;
using chart_layout::niceStep;

ChartAxis chartAxis(std::vector<float> changes) {
  double low = 0, high = 0;
  if (!changes.empty()) {
    std::size_t n = changes.size();
    auto quartile = [&](std::size_t k) {
      // Reorders the changes, which the loop below doesn't mind.
      std::nth_element(changes.begin(), changes.begin() + static_cast<std::ptrdiff_t>(k),
                       changes.end());
      return static_cast<double>(changes[k]);
    };
    double q1 = quartile(n / 4), q3 = quartile((3 * n) / 4);
    // Quartiles -2 and 4 give a reach of 18, so changes from -20 to 22 count.
    double reach = 3 * std::max(q3 - q1, 1.0);
    low = high = q1;
    for (float change : changes) {
      if (change < q1 - reach || change > q3 + reach) continue;
      low = std::min<double>(low, change);
      high = std::max<double>(high, change);
    }
  }
  low = std::clamp(low, kLeastChange, 0.0);
  high = std::max(high, 0.0);
  if (high - low < 1) high = low + 1;
  ChartAxis axis;
  axis.step = niceStep((high - low) / 8);
  // Rounding down to a step can pass -100, so the limit is applied again.
  axis.low = std::max(std::floor(low / axis.step) * axis.step, kLeastChange);
  axis.high = std::ceil(high / axis.step) * axis.step;
  return axis;
}

}  // namespace stockscreen
