// The axis takes its step from 1, 2 and 5 times a power of ten and its ends from the quartiles
// of the changes; the bands grow with the square root of their number of stocks; a label's
// line is checked against the band's others in whole tenths of a pixel, exactly.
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
    if (sinceTicks > kTickRowEvery) {
      tickRows.push_back(top + kTickRowHeight - 5);
      top += kTickRowHeight;
      sinceTicks = 0;
    }
    band.top = top;
    band.dotTop = top + kLabelRows * kLabelRowHeight + 4 + kSlantHeight;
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

namespace {

long tenths(double value) { return std::lround(value * 10); }

// The sign of the turn from a to b to c.
int turn(long ax, long ay, long bx, long by, long cx, long cy) {
  long long cross =
      static_cast<long long>(bx - ax) * (cy - ay) - static_cast<long long>(by - ay) * (cx - ax);
  return (cross > 0) - (cross < 0);
}

// True when (px, py), on the line through the segment, lies within the segment's box.
bool withinBox(const LabelLine& s, long px, long py) {
  return std::min(s.x1, s.x2) <= px && px <= std::max(s.x1, s.x2) && std::min(s.y1, s.y2) <= py &&
         py <= std::max(s.y1, s.y2);
}

bool isEnd(const LabelLine& s, long px, long py) {
  return (px == s.x1 && py == s.y1) || (px == s.x2 && py == s.y2);
}

// True when an end (px, py) of one line touches the other line `s` elsewhere than at one of
// its ends.
bool touches(const LabelLine& s, long px, long py) {
  return turn(s.x1, s.y1, s.x2, s.y2, px, py) == 0 && withinBox(s, px, py) && !isEnd(s, px, py);
}

}  // namespace

bool linesCross(const LabelLine& a, const LabelLine& b) {
  int t1 = turn(a.x1, a.y1, a.x2, a.y2, b.x1, b.y1), t2 = turn(a.x1, a.y1, a.x2, a.y2, b.x2, b.y2);
  int t3 = turn(b.x1, b.y1, b.x2, b.y2, a.x1, a.y1), t4 = turn(b.x1, b.y1, b.x2, b.y2, a.x2, a.y2);
  if (t1 * t2 < 0 && t3 * t4 < 0) return true;
  return touches(a, b.x1, b.y1) || touches(a, b.x2, b.y2) || touches(b, a.x1, a.y1) ||
         touches(b, a.x2, a.y2);
}

namespace {

constexpr double kLabelGap = 3;  // between two labels of one row

// The label rows' limits of a label of half width `half`.
double leftmost(double half) { return kPlotLeft - 10 + half; }
double rightmost(double half) { return kWidth - 12 - half; }

// True when no two lines of the labels in `order` (their stocks from left to right) cross. A
// line lies between its label and its stock, both in that order: once a later one starts right
// of where one ends, none after it can meet it.
bool noLinesCross(const std::vector<LabelPlace>& places, const std::vector<std::size_t>& order) {
  for (std::size_t i = 0; i < order.size(); ++i) {
    const LabelPlace& a = places[order[i]];
    long reach = std::max(a.slant.x1, a.slant.x2);
    for (std::size_t j = i + 1; j < order.size(); ++j) {
      const LabelPlace& b = places[order[j]];
      if (std::min(b.slant.x1, b.slant.x2) > reach) break;
      for (const LabelLine* p : {&a.stem, &a.slant, &a.drop}) {
        for (const LabelLine* q : {&b.stem, &b.slant, &b.drop}) {
          if (p == &a.drop && q == &b.drop) continue;
          if (linesCross(*p, *q)) return false;
        }
      }
    }
  }
  return true;
}

// How far an upper row's stem keeps from a text of the lower row.
constexpr double kStemRoom = 1.5;

// True when the centre `stem` of an upper label is clear of the lower label at `at`.
bool clearOf(double stem, double at, double half) {
  return stem < at - half - kStemRoom || stem > at + half + kStemRoom;
}

}  // namespace

bool layLabels(const std::vector<LabelWish>& wishes, double bandTop, const Spans& reserved,
               std::vector<LabelPlace>& places) {
  const std::size_t n = wishes.size();
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return wishes[a].x != wishes[b].x ? wishes[a].x < wishes[b].x : a < b;
  });
  auto wanted = [&](std::size_t k) {
    return std::clamp(wishes[k].x, leftmost(wishes[k].half), rightmost(wishes[k].half));
  };
  // From the left: each label in the row whose last label ends first (the lower where it
  // stands at its stock), at its stock or right of the labels before it, an upper one's stem
  // clear of the lower label before it, a lower one clear of the stem before it.
  std::vector<int> row(n);
  std::vector<double> at(n);
  double ends[2] = {-1e9, -1e9}, previous = -1e9, lastStem = -1e9;
  double lowerAt = -1e9, lowerHalf = 0;
  for (std::size_t k : order) {
    const double half = wishes[k].half;
    int r = ends[1] <= ends[0] || wanted(k) - half >= ends[1] + kLabelGap ? 1 : 0;
    double p = std::max({wanted(k), ends[r] + kLabelGap + half, previous});
    if (r == 0 && !clearOf(p, lowerAt, lowerHalf)) p = lowerAt + lowerHalf + kStemRoom + 0.5;
    if (r == 1 && !clearOf(lastStem, p, half)) p = lastStem + half + kStemRoom + 0.5;
    row[k] = r;
    at[k] = p;
    ends[r] = p + half;
    previous = p;
    if (r == 0) lastStem = p;
    if (r == 1) lowerAt = p, lowerHalf = half;
  }
  // From the right: back within the rows' end, each row's labels apart, still in order, the
  // stems clear of the lower labels after them.
  double starts[2] = {1e9, 1e9}, following = 1e9, nextStem = 1e9;
  double nextLowerAt = 1e9, nextLowerHalf = 0;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    std::size_t k = *it;
    const double half = wishes[k].half;
    int r = row[k];
    double p = std::min({at[k], rightmost(half), starts[r] - kLabelGap - half, following});
    if (r == 0 && !clearOf(p, nextLowerAt, nextLowerHalf)) {
      p = std::min(p, nextLowerAt - nextLowerHalf - kStemRoom - 0.5);
    }
    if (r == 1 && !clearOf(nextStem, p, half)) p = std::min(p, nextStem - half - kStemRoom - 0.5);
    at[k] = p;
    starts[r] = p - half;
    following = p;
    if (r == 0) nextStem = p;
    if (r == 1) nextLowerAt = p, nextLowerHalf = half;
  }
  // The places, each checked against every rule.
  places.assign(n, LabelPlace{});
  const long bend = tenths(bandTop + kLabelRows * kLabelRowHeight + 3);
  const long elbow = tenths(bandTop + kLabelRows * kLabelRowHeight + 3 + kSlantHeight);
  double lastEnd[2] = {-1e9, -1e9};
  std::vector<std::pair<double, double>> lower;  // the lower row's labels: (centre, half)
  for (std::size_t k : order) {
    const LabelWish& w = wishes[k];
    int r = row[k];
    if (at[k] < leftmost(w.half) - 1e-9 || at[k] > rightmost(w.half) + 1e-9 ||
        std::abs(at[k] - wanted(k)) > kLabelShiftMost ||
        at[k] - w.half < lastEnd[r] + kLabelGap - 1e-9 ||
        (r == 0 && !isFree(reserved, at[k] - w.half, at[k] + w.half))) {
      return false;
    }
    lastEnd[r] = at[k] + w.half;
    if (r == 1) lower.emplace_back(at[k], w.half);
    LabelPlace& p = places[k];
    p.centre = at[k];
    p.baseline = bandTop + kLabelRowHeight * static_cast<double>(r + 1);
    p.stem = {tenths(at[k]), tenths(p.baseline + 2), tenths(at[k]), bend};
    p.slant = {tenths(at[k]), bend, tenths(w.x), elbow};
    p.drop = {tenths(w.x), elbow, tenths(w.x), std::max(tenths(w.y), elbow)};
  }
  for (std::size_t k : order) {
    if (row[k] != 0) continue;
    for (const auto& [centre, half] : lower) {
      if (!clearOf(at[k], centre, half)) return false;
    }
  }
  return noLinesCross(places, order);
}

bool quartilesOf(std::vector<float> changes, Quartiles& quartiles) {
  changes.erase(std::remove_if(changes.begin(), changes.end(),
                               [](float change) { return std::isnan(change); }),
                changes.end());
  if (changes.empty()) return false;
  // The median first, then each quartile in its half.
  const auto n = static_cast<std::ptrdiff_t>(changes.size());
  auto at = [&](std::ptrdiff_t k) { return changes.begin() + k; };
  std::nth_element(changes.begin(), at(n / 2), changes.end());
  quartiles.median = changes[static_cast<std::size_t>(n / 2)];
  std::nth_element(changes.begin(), at(n / 4), at(n / 2));
  quartiles.lower = changes[static_cast<std::size_t>(n / 4)];
  std::nth_element(at(n / 2), at((3 * n) / 4), changes.end());
  quartiles.upper = changes[static_cast<std::size_t>((3 * n) / 4)];
  return true;
}

}  // namespace chart_layout

using chart_layout::kLeastChange;
using chart_layout::niceStep;

namespace {

// The axis from `low` to `high` at most, 0 within: ends at multiples of a nice step of about an
// eighth of its span, the low one not below -100 percent.
ChartAxis axisAround(double low, double high) {
  low = std::clamp(low, kLeastChange, 0.0);
  high = std::max(high, 0.0);
  if (high - low < 1) high = low + 1;
  ChartAxis axis;
  axis.step = niceStep((high - low) / 8);
  axis.low = std::max(std::floor(low / axis.step) * axis.step, kLeastChange);
  axis.high = std::ceil(high / axis.step) * axis.step;
  return axis;
}

}  // namespace

ChartAxis chartAxis(std::vector<float> changes) {
  double low = 0, high = 0;
  if (!changes.empty()) {
    std::size_t n = changes.size();
    auto quartile = [&](std::size_t k) {
      std::nth_element(changes.begin(), changes.begin() + static_cast<std::ptrdiff_t>(k),
                       changes.end());
      return static_cast<double>(changes[k]);
    };
    double q1 = quartile(n / 4), q3 = quartile((3 * n) / 4);
    double reach = 3 * std::max(q3 - q1, 1.0);
    low = high = q1;
    for (float change : changes) {
      if (change < q1 - reach || change > q3 + reach) continue;
      low = std::min<double>(low, change);
      high = std::max<double>(high, change);
    }
  }
  return axisAround(low, high);
}

ChartAxis chartAxisOfAll(const std::vector<float>& values) {
  double low = 0, high = 0;
  for (float value : values) {
    if (!std::isfinite(value)) continue;
    low = std::min<double>(low, value);
    high = std::max<double>(high, value);
  }
  return axisAround(low, high);
}

}  // namespace stockscreen
