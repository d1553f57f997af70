// The chart's layout rules: a band's quartiles, when two label lines cross, and where a band's
// labels stand, held over many random bands.
#include "report/chart_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace stockscreen::chart_layout {
namespace {

TEST(ChartLayout, TheQuartilesAreTheQuarterHalfAndThreeQuarterChanges) {
  const float nan = std::nanf("");
  const struct {
    const char* what;
    std::vector<float> changes;
    bool found;
    Quartiles quartiles;
  } cases[] = {
      {"no change", {}, false, {}},
      {"only changes that are no number", {nan, nan}, false, {}},
      {"one change", {7}, true, {7, 7, 7}},
      // Of four sorted changes the 1st, 2nd and 3rd from 0.
      {"four in no order", {40, 10, 30, 20}, true, {20, 30, 40}},
      {"eight, no number left out", {8, nan, 1, 7, 2, 6, 3, 5, 4}, true, {3, 5, 7}},
      {"negative and equal", {-5, -5, -5, 0, 3}, true, {-5, -5, 0}},
  };
  for (const auto& c : cases) {
    Quartiles q;
    ASSERT_EQ(quartilesOf(c.changes, q), c.found) << c.what;
    if (!c.found) continue;
    EXPECT_EQ(q.lower, c.quartiles.lower) << c.what;
    EXPECT_EQ(q.median, c.quartiles.median) << c.what;
    EXPECT_EQ(q.upper, c.quartiles.upper) << c.what;
  }
}

TEST(ChartLayout, TwoLinesCrossWhereTheyMeetButAtAnEndTheyShare) {
  const struct {
    const char* what;
    LabelLine a, b;
    bool cross;
  } cases[] = {
      {"an X", {0, 0, 10, 10}, {0, 10, 10, 0}, true},
      {"side by side", {0, 0, 0, 10}, {5, 0, 5, 10}, false},
      {"one end on the other's middle", {0, 0, 10, 0}, {5, 0, 5, 10}, true},
      {"to one place", {0, 0, 5, 10}, {10, 0, 5, 10}, false},
      {"one after the other", {0, 0, 5, 5}, {5, 5, 10, 0}, false},
      {"on one line, overlapping", {0, 0, 10, 0}, {5, 0, 15, 0}, true},
      {"on one line, apart", {0, 0, 4, 0}, {5, 0, 15, 0}, false},
      {"short of meeting", {0, 0, 4, 4}, {0, 10, 4, 6}, false},
      {"a point on a line", {0, 0, 10, 0}, {5, 0, 5, 0}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(linesCross(c.a, c.b), c.cross) << c.what;
    EXPECT_EQ(linesCross(c.b, c.a), c.cross) << c.what << ", the other way";
  }
}

// The pieces of a place's line, as LabelLine.
std::vector<LabelLine> pieces(const LabelPlace& p) { return {p.stem, p.slant, p.drop}; }

// Holds every rule of a band's labels, over random bands: few labels or crowded ones, stocks
// spread or at one change, beyond an end of the axis, with the upper row's end kept free.
TEST(ChartLayout, LabelsStandApartNearTheirStocksAndTheirLinesNeverCross) {
  std::mt19937 random(7);
  const double top = 200, dotTop = top + kLabelRows * kLabelRowHeight + 4 + kSlantHeight;
  std::size_t laid = 0, refused = 0;
  for (int band = 0; band < 3000; ++band) {
    std::vector<LabelWish> wishes;
    std::size_t count = 1 + random() % 30;
    double centre = kPlotLeft + static_cast<double>(random() % 811);
    double spread = static_cast<double>(random() % 400);
    std::normal_distribution<double> near(centre, spread + 0.001);
    for (std::size_t i = 0; i < count; ++i) {
      double x = std::clamp(near(random), kPlotLeft, kPlotRight);
      if (random() % 5 == 0) x = random() % 2 == 0 ? kPlotLeft : kPlotRight;
      double y = dotTop + static_cast<double>(random() % 100);
      wishes.push_back({std::round(x), y, 6 + static_cast<double>(random() % 40)});
    }
    Spans reserved;
    if (random() % 4 == 0) reserved.emplace_back(kPlotRight - 130, kPlotRight - 12);
    std::vector<LabelPlace> places;
    if (!layLabels(wishes, top, reserved, places)) {
      ++refused;
      continue;
    }
    ++laid;
    ASSERT_EQ(places.size(), wishes.size());
    std::vector<std::pair<double, double>> lower;  // (centre, half) of the lower row
    for (std::size_t k = 0; k < wishes.size(); ++k) {
      const LabelWish& w = wishes[k];
      const LabelPlace& p = places[k];
      bool upper = p.baseline == top + kLabelRowHeight;
      ASSERT_TRUE(upper || p.baseline == top + 2 * kLabelRowHeight) << band;
      EXPECT_LE(std::abs(p.centre - std::clamp(w.x, kPlotLeft - 10 + w.half, kWidth - 12 - w.half)),
                kLabelShiftMost)
          << band;
      EXPECT_GE(p.centre - w.half, kPlotLeft - 10 - 1e-9) << band;
      EXPECT_LE(p.centre + w.half, kWidth - 12 + 1e-9) << band;
      // The line: from below the text, to the top of the dots above the stock, to the stock.
      EXPECT_EQ(p.stem.x1, std::lround(p.centre * 10)) << band;
      EXPECT_EQ(p.stem.y1, std::lround((p.baseline + 2) * 10)) << band;
      EXPECT_EQ(p.drop.x2, std::lround(w.x * 10)) << band;
      EXPECT_EQ(p.drop.y2, std::max(std::lround(w.y * 10), std::lround((dotTop - 1) * 10))) << band;
      if (upper) {
        for (const auto& [l, r] : reserved) {
          EXPECT_TRUE(p.centre + w.half < l || p.centre - w.half > r) << band;
        }
      } else {
        lower.emplace_back(p.centre, w.half);
      }
      for (std::size_t j = 0; j < k; ++j) {
        const LabelPlace& q = places[j];
        if (q.baseline == p.baseline) {  // one row: apart
          EXPECT_TRUE(q.centre + wishes[j].half + 3 <= p.centre - w.half + 1e-9 ||
                      p.centre + w.half + 3 <= q.centre - wishes[j].half + 1e-9)
              << band << ": labels " << j << " and " << k;
        }
        // In the order of their stocks.
        if (wishes[j].x < w.x) {
          EXPECT_LE(q.centre, p.centre) << band;
        } else if (wishes[j].x > w.x) {
          EXPECT_GE(q.centre, p.centre) << band;
        }
        std::vector<LabelLine> mine = pieces(p), theirs = pieces(q);
        for (std::size_t m = 0; m < 3; ++m) {
          for (std::size_t t = 0; t < 3; ++t) {
            if (m == 2 && t == 2) continue;  // two drops overlap at one change
            EXPECT_FALSE(linesCross(mine[m], theirs[t]))
                << band << ": labels " << j << " and " << k << ", pieces " << m << " " << t;
          }
        }
      }
      if (HasFailure()) return;
    }
    // No upper row's stem through a lower row's text.
    for (std::size_t k = 0; k < wishes.size(); ++k) {
      if (places[k].baseline != top + kLabelRowHeight) continue;
      for (const auto& [centre, half] : lower) {
        EXPECT_TRUE(places[k].centre < centre - half || places[k].centre > centre + half) << band;
      }
    }
  }
  // Most bands fit; the crowded ones at an end need not.
  EXPECT_GT(laid, 1000u);
  EXPECT_GT(refused, 100u);
}

}  // namespace
}  // namespace stockscreen::chart_layout
