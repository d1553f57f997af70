// The layout of the chart: the page's measures, the percent axis of the changes, the bands of
// the groups with their heights and the stocks' places in them, and the places of the codes in
// the label rows above a band. Everything the drawing (chart_file.cc) puts where.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "eval/stock_table.h"

namespace stockscreen {

// The percent axis: from `low` to `high`, a tick every `step`; the ends are multiples of it but
// for a low end at -100 percent, which may be none (tickRange).
struct ChartAxis {
  double low = 0;
  double high = 0;
  double step = 0;
};

// The axis for the changes of the ranked stocks: it holds their bulk and 0 and starts at -100
// percent at the lowest; changes far beyond the bulk (three interquartile ranges, at least 3
// percent beyond the quartiles), and group averages beyond it, are drawn at its ends.
ChartAxis chartAxis(std::vector<float> changes);

namespace chart_layout {

// The page: the group names at the left, the plot beside them, the bands below the title.
inline constexpr double kWidth = 1000, kPlotLeft = 150, kPlotRight = 960;
inline constexpr double kTitleHeight = 110;  // title, two subtitle lines, legend, upper axis labels
inline constexpr double kLabelRows = 2, kLabelRowHeight = 11, kBandGap = 8;
inline constexpr double kLeastDotHeight = 36;   // room for the four lines of text at a band's side
inline constexpr double kAxisHeight = 44;       // the lower axis labels and its caption
inline constexpr double kTickRowHeight = 14;    // a row of the tick values repeated between bands
inline constexpr double kTickRowEvery = 480;    // the height of bands after which the values repeat
inline constexpr double kLabelShiftMost = 150;  // how far a code may stand beside its stock
inline constexpr std::size_t kNoGroup = 26;
inline constexpr double kLeastChange = -100;  // a price that falls to nothing; no change is smaller

// A band: the ranked rows of one group letter (or of none), in the order given.
struct Band {
  std::size_t group = 0;  // 0 to 25 for A to Z, kNoGroup
  std::vector<std::size_t> rows;
  double top = 0, dotTop = 0, dotHeight = 0;
  std::size_t marked = 0, labelled = 0;
};

// The x coordinate of a change on the axis; a change beyond it at its end.
double xOf(const ChartAxis& axis, double value);

// A stock's place inside its band's dot area, from 0 to 1: spread by its list position, the
// same every run.
double jitter(std::size_t row);

// The bands of the ranked rows: one per group letter A to Z that has any, then the one of the
// stocks without a group, each with its rows in the order given.
std::vector<Band> makeBands(const StockTable& table, const std::vector<std::size_t>& ranked);

// Gives each band its place and its height from its number of stocks: a dense band gets more
// room to spread. Where the bands above reach further than a reader keeps the axis in view, a
// row of the tick values comes before the next band; their baselines go to `tickRows`. Returns
// the bottom of the last band.
double placeBands(std::vector<Band>& bands, std::vector<double>& tickRows);

// The first and last tick of the axis, as multiples of its step: an end at -100 percent that is
// no multiple has none.
std::pair<long, long> tickRange(const ChartAxis& axis);

// The spans of text already standing in one label row.
using Spans = std::vector<std::pair<double, double>>;

// Where a code of the given half width stands: the free place in the two label rows nearest to
// its stock at `x`, at most kLabelShiftMost beside it, noted in its row. Returns the row, or -1
// when there is none; the code's centre goes to `centre`.
int placeLabel(Spans (&rows)[2], double x, double half, double& centre);

}  // namespace chart_layout

}  // namespace stockscreen
