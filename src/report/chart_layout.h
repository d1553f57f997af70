// The layout of the chart: the page's measures, the percent axis of the changes, the bands of
// the groups with their heights and the stocks' places in them, the places of the labels in the
// rows above a band, and a band's quartiles. Everything the drawing (chart_file.cc) puts where.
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

// The axis that holds every one of `values` and 0, from -100 percent at the lowest: the range's
// chart, whose few lines each matter whole.
ChartAxis chartAxisOfAll(const std::vector<float>& values);

namespace chart_layout {

// The page: the group names at the left, the plot beside them, the bands below the title.
inline constexpr double kWidth = 1000, kPlotLeft = 150, kPlotRight = 960;
inline constexpr double kTitleHeight = 110;  // title, two subtitle lines, legend, upper axis labels
inline constexpr double kLabelRows = 2, kLabelRowHeight = 11, kBandGap = 8;
inline constexpr double kSlantHeight = 8;      // between the label rows and the dots, for the lines
inline constexpr double kLeastDotHeight = 36;  // room for the four lines of text at a band's side
inline constexpr double kAxisHeight = 44;      // the lower axis labels and its caption
inline constexpr double kTickRowHeight = 14;   // a row of the tick values repeated between bands
inline constexpr double kTickRowEvery = 480;   // the height of bands after which the values repeat
inline constexpr double kLabelShiftMost = 150;  // how far a code may stand beside its stock
inline constexpr std::size_t kNoGroup = 26;
inline constexpr std::size_t kBestLabels = 5;  // of a band's best stocks labelled at most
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

// A straight piece of a label's line, in tenths of a pixel as the file writes it.
struct LabelLine {
  long x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// True when two pieces of label lines meet anywhere but at an end they share: two lines to one
// place meet there, which does not read as a crossing.
bool linesCross(const LabelLine& a, const LabelLine& b);

// A label wished for: the top of its stock's mark at (x, y), the half width of its text.
struct LabelWish {
  double x = 0, y = 0, half = 0;
};

// Where a label stands: its text's centre and baseline, and its line in three pieces: `stem`
// from below its text straight down to below the lower row, `slant` from there to the top of
// the dots above its stock, then `drop` straight down to it.
struct LabelPlace {
  double centre = 0, baseline = 0;
  LabelLine stem, slant, drop;
};

// The labels of one band, in two rows of text above its dots, in the order of their stocks
// from left to right, each at most kLabelShiftMost beside its stock, none over another nor
// over `reserved` in the upper row, no stem of the upper row through a text of the lower, and
// no label's line crossing another's (two drops to stocks at one change overlap, and read as
// one). `places` follows the order of `wishes`. False when the wishes do not all fit.
bool layLabels(const std::vector<LabelWish>& wishes, double bandTop, const Spans& reserved,
               std::vector<LabelPlace>& places);

// The quartiles of a band's changes, as the axis takes them: of n changes that are numbers,
// sorted, the (n/4)th, (n/2)th and (3n/4)th from 0. Drawn as a box from a band of
// kBoxStocks stocks on, where the dots alone make a cloud.
inline constexpr std::size_t kBoxStocks = 500;
struct Quartiles {
  double lower = 0, median = 0, upper = 0;
};
// False when none of the changes is a number.
bool quartilesOf(std::vector<float> changes, Quartiles& quartiles);

}  // namespace chart_layout

}  // namespace stockscreen
