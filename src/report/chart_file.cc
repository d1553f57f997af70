// The drawing of the chart: the title and legend, the grid and tick values, each band's frame,
// stocks, average line and labels, in the order they stand in the file.
#include "report/chart_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <optional>
#include <string_view>

#include "report/chart_layout.h"
#include "report/svg_text.h"
#include "text/format.h"

namespace stockscreen {

namespace {

using namespace std::string_view_literals;
using namespace chart_layout;
using namespace svg;

struct Chart {
  const StockTable& table;
  const GroupTable& groups;
  ChartAxis axis;
  double radius = 3;
  std::string_view radiusText = "3";
  bool dense = false;            // many stocks: smaller dots that show through each other
  std::vector<double> tickRows;  // the baselines of the tick values repeated between bands
  std::string out;
};

// True when some group holds stocks of more than one ranking class, which the report sorts by
// first and the chart does not show.
bool mixesClasses(const StockTable& table, const std::vector<Band>& bands) {
  for (const Band& band : bands) {
    for (std::size_t row : band.rows) {
      if (table.stocks[row].rankClass != table.stocks[band.rows.front()].rankClass) return true;
    }
  }
  return false;
}

void appendTitle(Chart& chart, std::size_t rankedCount, std::uint32_t targetDate,
                 std::uint32_t referenceDay, bool mixedClasses) {
  std::string& out = chart.out;
  char dates[64];
  std::size_t length =
      formatText(dates, sizeof dates, "target date %08u, reference trading day %08u", targetDate,
                 referenceDay);
  out += "<text x=\"20\" y=\"26\" font-size=\"17\" font-weight=\"bold\">Change per group: "sv;
  out.append(dates, length);
  out += "</text>\n<text x=\"20\" y=\"45\" font-size=\"12\">"sv;
  appendWhole(out, rankedCount);
  out +=
      " ranked stocks, each at its change in percent from the reference trading day's "
      "price to the target date's</text>\n";
  out +=
      "<text x=\"20\" y=\"61\" font-size=\"12\">Labelled above each group: its worst marked "
      "stocks, its five best, and any beyond the axis with its change."sv;
  if (mixedClasses) out += " The chart ignores the ranking class."sv;
  out += "</text>\n"sv;
}

// The attributes of the group that draws the stocks of one mark: the unmarked ones hollow, the
// marked ones filled, so that the mark shows without its colour too.
void appendMarkStyle(std::string& out, bool marked, bool dense) {
  if (marked) {
    out += "fill=\""sv;
    out += kMarkedColour;
    out += dense ? "\" fill-opacity=\"0.55\""sv : "\""sv;
  } else {
    out += "fill=\"#fff\" stroke=\""sv;
    out += kUnmarkedColour;
    out += dense ? "\" stroke-width=\"0.8\" stroke-opacity=\"0.7\""sv : "\" stroke-width=\"1.3\""sv;
  }
}

void appendLegend(Chart& chart) {
  std::string& out = chart.out;
  out += "<g font-size=\"12\">\n<g "sv;
  appendMarkStyle(out, false, false);
  out +=
      "><circle cx=\"26\" cy=\"77\" r=\"3.5\"/><path d=\"M635,77l-7,-4v8z\"/></g>"
      "<text x=\"34\" y=\"81\">N: not worse than its group</text>\n<g ";
  appendMarkStyle(out, true, false);
  out +=
      "><path d=\"M222,73h7v7h-7z\"/><path d=\"M646,77l-7,-4v8z\"/></g>"
      "<text x=\"234\" y=\"81\">J: worse than its group's average (marked)</text>\n"
      "<line x1=\"506\" y1=\"70\" x2=\"506\" y2=\"84\" stroke=\"#000\" stroke-width=\"2\"/>"
      "<text x=\"514\" y=\"81\">group average</text>\n"
      "<text x=\"652\" y=\"81\">beyond the axis, drawn at its end</text>\n</g>\n";
}

// The tick values at one height, on a white row that hides the grid lines behind them.
void appendTickValues(Chart& chart, double y, bool onRow) {
  std::string& out = chart.out;
  const ChartAxis& axis = chart.axis;
  if (onRow) {
    out += "<rect x=\""sv;
    appendNumber(out, kPlotLeft - 20);
    out += "\" y=\""sv;
    appendNumber(out, y - kTickRowHeight + 4);
    out += "\" width=\""sv;
    appendNumber(out, kPlotRight - kPlotLeft + 40);
    out += "\" height=\""sv;
    appendNumber(out, kTickRowHeight);
    out += "\" fill=\"#fff\"/>\n"sv;
  }
  auto [first, last] = tickRange(axis);
  for (long k = first; k <= last; ++k) {
    float value = static_cast<float>(static_cast<double>(k) * axis.step);
    out += "<text x=\""sv;
    appendNumber(out, xOf(axis, static_cast<double>(k) * axis.step));
    out += "\" y=\""sv;
    appendNumber(out, y);
    out += "\">"sv;
    appendTickPercent(out, value == 0 ? 0.0f : value);
    out += "</text>"sv;
  }
  out += '\n';
}

// The grid lines over all bands and the tick values above and below them and between bands.
void appendAxis(Chart& chart, double bottom) {
  std::string& out = chart.out;
  const ChartAxis& axis = chart.axis;
  auto [first, last] = tickRange(axis);
  out += "<g font-size=\"11\" text-anchor=\"middle\">\n"sv;
  for (long k = first; k <= last; ++k) {
    double x = xOf(axis, static_cast<double>(k) * axis.step);
    out += "<line x1=\""sv;
    appendNumber(out, x);
    out += "\" y1=\""sv;
    appendNumber(out, kTitleHeight - 6);
    out += "\" x2=\""sv;
    appendNumber(out, x);
    out += "\" y2=\""sv;
    appendNumber(out, bottom + 4);
    out += k == 0 ? "\" stroke=\"#777\"/>\n"sv : "\" stroke=\"#ddd\"/>\n"sv;
  }
  appendTickValues(chart, kTitleHeight - 10, false);
  for (double y : chart.tickRows) appendTickValues(chart, y, true);
  appendTickValues(chart, bottom + 16, false);
  out += "<text x=\""sv;
  appendNumber(out, (kPlotLeft + kPlotRight) / 2);
  out += "\" y=\""sv;
  appendNumber(out, bottom + 34);
  out += "\">change in percent</text>\n</g>\n"sv;
}

// The band's background, and its group letter, count, average and labels at the side.
void appendBandFrame(Chart& chart, const Band& band, std::size_t index) {
  std::string& out = chart.out;
  const ChangeAverage* stats = band.group == kNoGroup ? nullptr : &chart.groups[band.group];
  double bottom = band.dotTop + band.dotHeight;
  out += "<g>\n<rect x=\"10\" y=\""sv;
  appendNumber(out, band.top);
  out += "\" width=\""sv;
  appendNumber(out, kWidth - 20);
  out += "\" height=\""sv;
  appendNumber(out, bottom - band.top + kBandGap / 2);
  out += index % 2 == 0 ? "\" fill=\"#f2f2f2\"/>\n"sv : "\" fill=\"#fafafa\"/>\n"sv;
  out += "<text x=\"20\" y=\""sv;
  appendNumber(out, band.top + 20);
  if (band.group == kNoGroup) {
    out += "\" font-size=\"14\" font-weight=\"bold\">no group</text>\n"sv;
  } else {
    out += "\" font-size=\"18\" font-weight=\"bold\">"sv;
    out += static_cast<char>('A' + band.group);
    out += "</text>\n"sv;
  }
  out += "<text x=\"20\" y=\""sv;
  appendNumber(out, band.top + 35);
  out += "\" font-size=\"11\">"sv;
  appendWhole(out, band.rows.size());
  out += band.rows.size() == 1 ? " stock</text>\n"sv : " stocks</text>\n"sv;
  if (stats != nullptr && stats->count > 0) {
    out += "<text x=\"20\" y=\""sv;
    appendNumber(out, band.top + 49);
    out += "\" font-size=\"11\">average "sv;
    if (stats->average > 0) out += '+';
    appendFixed(out, stats->average, 2);
    out += '%';
    out += "</text>\n"sv;
  }
  if (band.marked > 0) {
    out += "<text x=\"20\" y=\""sv;
    appendNumber(out, band.top + 63);
    out += "\" font-size=\"11\">"sv;
    appendWhole(out, band.marked);
    if (band.labelled == band.marked) {
      out += " marked, all labelled</text>\n"sv;
    } else {
      out += " marked, "sv;
      appendWhole(out, band.labelled);
      out += " labelled</text>\n"sv;
    }
  }
  out += "</g>\n"sv;
}

// The group's average, when the band has one that can be drawn.
const ChangeAverage* bandAverage(const Chart& chart, const Band& band) {
  if (band.group == kNoGroup) return nullptr;
  const ChangeAverage& stats = chart.groups[band.group];
  if (!stats.defined() || std::isnan(stats.average)) return nullptr;
  return &stats;
}

// An average beyond the axis stands at its end with its value written beside it, in the upper
// label row on the axis's side: the text, its anchor and the span it takes there.
struct AverageText {
  std::string text;
  double x = 0, left = 0, right = 0;
  bool below = false;
};

AverageText beyondAverageText(const Chart& chart, const Band& band) {
  AverageText result;
  const ChangeAverage* stats = bandAverage(chart, band);
  if (stats == nullptr) return result;
  if (stats->average >= chart.axis.low && stats->average <= chart.axis.high) return result;
  result.below = stats->average < chart.axis.low;
  result.text = "average ";
  appendTooltipPercent(result.text, stats->average);
  double width = 6.2 * static_cast<double>(result.text.size());
  result.x = result.below ? kPlotLeft + 12 : kPlotRight - 12;
  result.left = result.below ? result.x : result.x - width;
  result.right = result.below ? result.x + width : result.x;
  return result;
}

// The group's average as a line across the band's dots, drawn over them; beyond the axis at its
// end, with a black triangle pointing beyond it and its value.
void appendAverageLine(Chart& chart, const Band& band) {
  const ChangeAverage* found = bandAverage(chart, band);
  if (found == nullptr) return;
  const ChangeAverage& stats = *found;
  std::string& out = chart.out;
  double x = xOf(chart.axis, stats.average);
  out += "<line x1=\""sv;
  appendNumber(out, x);
  out += "\" y1=\""sv;
  appendNumber(out, band.dotTop - 2);
  out += "\" x2=\""sv;
  appendNumber(out, x);
  out += "\" y2=\""sv;
  appendNumber(out, band.dotTop + band.dotHeight + 2);
  out += "\" stroke=\"#000\" stroke-width=\"2\"><title>"sv;
  out += static_cast<char>('A' + band.group);
  out += " average: "sv;
  appendTooltipPercent(out, stats.average);
  AverageText beyond = beyondAverageText(chart, band);
  if (beyond.text.empty()) {
    out += "</title></line>\n"sv;
    return;
  }
  out += " (beyond the axis)</title></line>\n<path d=\"M"sv;
  appendNumber(out, beyond.below ? x - 10 : x + 10);
  out += ',';
  appendNumber(out, band.dotTop + band.dotHeight / 2);
  out += beyond.below ? "l8,-6v12z\"/>\n"sv : "l-8,-6v12z\"/>\n"sv;
  out += "<text x=\""sv;
  appendNumber(out, beyond.x);
  out += "\" y=\""sv;
  appendNumber(out, band.top + kLabelRowHeight);
  out += beyond.below ? "\" font-size=\"11\" font-weight=\"bold\">"sv
                      : "\" font-size=\"11\" font-weight=\"bold\" text-anchor=\"end\">"sv;
  out += beyond.text;
  out += "</text>\n"sv;
}

// The centre of a stock's mark in its band.
double stockY(const Chart& chart, const Band& band, std::size_t row) {
  return band.dotTop + chart.radius + jitter(row) * (band.dotHeight - 2 * chart.radius);
}

// One stock: a hollow dot, or filled square when marked, or at an end of the axis a triangle
// pointing beyond it; its tooltip holds its code and change.
void appendStock(Chart& chart, const Band& band, std::size_t row) {
  std::string& out = chart.out;
  const StockRow& stock = chart.table.stocks[row];
  double x = xOf(chart.axis, stock.performance);
  double y = stockY(chart, band, row);
  bool beyond = stock.performance < chart.axis.low || stock.performance > chart.axis.high;
  if (beyond) {
    out += "<path d=\"M"sv;
    appendPixel(out, stock.performance < chart.axis.low ? x - 2 : x + 2);
    out += ',';
    appendPixel(out, y);
    out += stock.performance < chart.axis.low ? "l7,-4v8z\"><title>"sv : "l-7,-4v8z\"><title>"sv;
  } else if (stock.mark == 'J') {
    out += "<path d=\"M"sv;
    appendPixel(out, x - chart.radius);
    out += ',';
    appendPixel(out, y - chart.radius);
    out += chart.dense ? "h3v3h-3z\"><title>"sv : "h6v6h-6z\"><title>"sv;
  } else {
    out += "<circle cx=\""sv;
    appendPixel(out, x);
    out += "\" cy=\""sv;
    appendPixel(out, y);
    out += "\" r=\""sv;
    out += chart.radiusText;
    out += "\"><title>"sv;
  }
  appendXmlText(out, fieldText(stock.code));
  out += ": "sv;
  appendTooltipPercent(out, stock.performance);
  if (beyond) out += " (beyond the axis)"sv;
  out += beyond || stock.mark == 'J' ? "</title></path>\n"sv : "</title></circle>\n"sv;
}

// The band's stocks of one mark, in one group of their colour and fill.
void appendStocks(Chart& chart, const Band& band, bool marked) {
  std::string& out = chart.out;
  out += "<g "sv;
  appendMarkStyle(out, marked, chart.dense);
  out += ">\n"sv;
  for (std::size_t row : band.rows) {
    if ((chart.table.stocks[row].mark == 'J') == marked) appendStock(chart, band, row);
  }
  out += "</g>\n"sv;
}

// The changes and marks of a band's stocks, in the band's order, read once.
struct BandStocks {
  std::vector<float> changes;
  std::vector<bool> marked;
};

BandStocks bandStocks(const Chart& chart, const Band& band) {
  BandStocks stocks;
  stocks.changes.reserve(band.rows.size());
  stocks.marked.reserve(band.rows.size());
  for (std::size_t row : band.rows) {
    stocks.changes.push_back(chart.table.stocks[row].performance);
    stocks.marked.push_back(chart.table.stocks[row].mark == 'J');
  }
  return stocks;
}

// The kinds of stocks a band labels: those beyond the axis below and above it, the farthest
// first; its marked ones, the worst first; its best, the best first.
enum class LabelKind { belowAxis, aboveAxis, worstMarked, best };

// The order of a kind's stocks: by change, the lowest first or the highest, equal changes in
// the band's order, a change that is not a number last.
struct LabelOrder {
  bool lowestFirst;
  bool operator()(const std::pair<float, std::size_t>& a,
                  const std::pair<float, std::size_t>& b) const {
    bool aNumber = !std::isnan(a.first), bNumber = !std::isnan(b.first);
    if (aNumber != bNumber) return aNumber;
    if (aNumber && a.first != b.first) return lowestFirst ? a.first < b.first : a.first > b.first;
    return a.second < b.second;
  }
};

// The first `most` stocks of the band of the kind, in its order, as their rows.
std::vector<std::size_t> firstRows(const ChartAxis& axis, const Band& band,
                                   const BandStocks& stocks, LabelKind kind, std::size_t most) {
  std::vector<std::pair<float, std::size_t>> chosen;  // (change, place in the band)
  for (std::size_t i = 0; i < band.rows.size(); ++i) {
    float change = stocks.changes[i];
    bool take = kind == LabelKind::belowAxis     ? change < axis.low
                : kind == LabelKind::aboveAxis   ? change > axis.high
                : kind == LabelKind::worstMarked ? static_cast<bool>(stocks.marked[i])
                                                 : !std::isnan(change);
    if (take) chosen.emplace_back(change, i);
  }
  LabelOrder order{kind == LabelKind::belowAxis || kind == LabelKind::worstMarked};
  if (chosen.size() > most) {
    std::nth_element(chosen.begin(), chosen.begin() + static_cast<std::ptrdiff_t>(most),
                     chosen.end(), order);
    chosen.resize(most);
  }
  std::sort(chosen.begin(), chosen.end(), order);
  std::vector<std::size_t> rows;
  rows.reserve(chosen.size());
  for (const auto& c : chosen) rows.push_back(band.rows[c.second]);
  return rows;
}

// The stocks of one kind that a band labels, in the order their labels are given a place, made
// as far as they are needed: the first 16, then twice as many each time the labels reach the
// end of those made.
class LabelQueue {
 public:
  LabelQueue(const ChartAxis& axis, const Band& band, const BandStocks& stocks, LabelKind kind)
      : axis_(axis), band_(band), stocks_(stocks), kind_(kind) {}

  // The next row of the queue, false at its end.
  bool next(std::size_t& row) {
    if (next_ == rows_.size() && (most_ == 0 || rows_.size() == most_)) {
      most_ = most_ == 0 ? 16 : 2 * most_;
      rows_ = firstRows(axis_, band_, stocks_, kind_, most_);
    }
    if (next_ == rows_.size()) return false;
    row = rows_[next_++];
    return true;
  }

  std::size_t taken = 0;  // of its rows labelled

 private:
  const ChartAxis& axis_;
  const Band& band_;
  const BandStocks& stocks_;
  const LabelKind kind_;
  std::vector<std::size_t> rows_;
  std::size_t most_ = 0, next_ = 0;
};

// The labels of a band as they are chosen: their stocks, texts and wishes, and their places
// once all of them fit.
struct BandLabels {
  std::vector<std::size_t> rows;
  std::vector<std::string> texts;
  std::vector<LabelWish> wishes;
  std::vector<LabelPlace> places;
  Spans reserved;  // of the upper row
};

bool isLabelled(const BandLabels& labels, std::size_t row) {
  return std::find(labels.rows.begin(), labels.rows.end(), row) != labels.rows.end();
}

// Adds a label to the stock of `row`, its code and, when it is beyond the axis, its change,
// when all the band's labels still fit with it; false when they do not.
bool labelStock(const Chart& chart, const Band& band, BandLabels& labels, std::size_t row) {
  const StockRow& stock = chart.table.stocks[row];
  std::string text;
  appendXmlText(text, fieldText(stock.code));
  std::size_t width = fieldText(stock.code).size();
  if (stock.performance < chart.axis.low || stock.performance > chart.axis.high) {
    std::size_t before = text.size();
    text += ' ';
    appendTooltipPercent(text, stock.performance);
    width += text.size() - before;
  }
  labels.wishes.push_back(LabelWish{xOf(chart.axis, stock.performance),
                                    stockY(chart, band, row) - chart.radius,
                                    3.2 * static_cast<double>(width) + 1});
  std::vector<LabelPlace> places;
  if (!layLabels(labels.wishes, band.top, labels.reserved, places)) {
    labels.wishes.pop_back();
    return false;
  }
  labels.places = std::move(places);
  labels.rows.push_back(row);
  labels.texts.push_back(std::move(text));
  return true;
}

// Labels the next stocks of `queue`, up to `most` of them, skipping those already labelled,
// until one does not fit; with `one`, a single one. Returns false once the queue is done.
bool labelFrom(const Chart& chart, const Band& band, BandLabels& labels, LabelQueue& queue,
               std::size_t most, bool one) {
  std::size_t row = 0;
  while (queue.taken < most && queue.next(row)) {
    if (isLabelled(labels, row)) continue;
    if (!labelStock(chart, band, labels, row)) return false;
    ++queue.taken;
    if (one) return true;
  }
  return false;
}

void appendLabelGroup(std::string& out, std::string_view colour, const std::string& lines,
                      const std::string& texts) {
  if (texts.empty()) return;
  out += "<g stroke=\""sv;
  out += colour;
  out += "\" stroke-width=\"0.6\" stroke-opacity=\"0.7\" fill=\"none\">\n"sv;
  out += lines;
  out += "</g>\n<g font-size=\"9\" text-anchor=\"middle\" fill=\""sv;
  out += colour;
  out += "\" stroke=\"#fff\" stroke-width=\"2.5\" paint-order=\"stroke\">\n"sv;
  out += texts;
  out += "</g>\n"sv;
}

// The label's line and text, in the strings of its stock's mark.
void appendLabel(const BandLabels& labels, std::size_t k, std::string& lines, std::string& texts) {
  const LabelPlace& place = labels.places[k];
  auto point = [&lines](long px, long py) {
    appendNumber(lines, static_cast<double>(px) / 10);
    lines += ',';
    appendNumber(lines, static_cast<double>(py) / 10);
  };
  lines += "<polyline points=\""sv;
  point(place.stem.x1, place.stem.y1);
  lines += ' ';
  point(place.slant.x1, place.slant.y1);
  lines += ' ';
  point(place.slant.x2, place.slant.y2);
  lines += ' ';
  point(place.drop.x2, place.drop.y2);
  lines += "\"/>\n"sv;
  texts += "<text x=\""sv;
  appendNumber(texts, place.centre);
  texts += "\" y=\""sv;
  appendNumber(texts, place.baseline);
  texts += "\">"sv;
  texts += labels.texts[k];
  texts += "</text>\n"sv;
}

// The labels in two rows above the band's dots, each with a thin line to its stock: first the
// stocks beyond the axis with their changes, then in turn its marked stocks, the worst first,
// and its best ones; each kind until one does not fit. Notes how many marked stand there.
void appendLabels(Chart& chart, Band& band, const BandStocks& stocks) {
  LabelQueue queues[] = {{chart.axis, band, stocks, LabelKind::belowAxis},
                         {chart.axis, band, stocks, LabelKind::aboveAxis},
                         {chart.axis, band, stocks, LabelKind::worstMarked},
                         {chart.axis, band, stocks, LabelKind::best}};
  band.marked =
      static_cast<std::size_t>(std::count(stocks.marked.begin(), stocks.marked.end(), true));
  BandLabels labels;
  AverageText beyond = beyondAverageText(chart, band);
  if (!beyond.text.empty()) labels.reserved.emplace_back(beyond.left, beyond.right);
  constexpr std::size_t kAll = static_cast<std::size_t>(-1);
  labelFrom(chart, band, labels, queues[0], kAll, false);
  labelFrom(chart, band, labels, queues[1], kAll, false);
  for (bool worst = true, best = true; worst || best;) {
    if (worst) worst = labelFrom(chart, band, labels, queues[2], kAll, true);
    if (best) best = labelFrom(chart, band, labels, queues[3], kBestLabels, true);
  }
  std::string lines[2], texts[2];  // [1] of the marked stocks
  for (std::size_t k = 0; k < labels.rows.size(); ++k) {
    bool marked = chart.table.stocks[labels.rows[k]].mark == 'J';
    if (marked) ++band.labelled;
    appendLabel(labels, k, lines[marked], texts[marked]);
  }
  appendLabelGroup(chart.out, kUnmarkedTextColour, lines[0], texts[0]);
  appendLabelGroup(chart.out, kMarkedTextColour, lines[1], texts[1]);
}

// A band of many stocks: a box from its lower to its upper quartile over the dots, its median
// dashed across it, the three in its tooltip.
void appendQuartiles(Chart& chart, const Band& band, const std::optional<Quartiles>& quartiles) {
  if (!quartiles) return;
  const Quartiles& q = *quartiles;
  std::string& out = chart.out;
  double left = xOf(chart.axis, q.lower), right = xOf(chart.axis, q.upper);
  double median = xOf(chart.axis, q.median);
  out += "<g fill=\"none\" stroke=\"#000\" stroke-width=\"1.5\"><title>"sv;
  if (band.group == kNoGroup) {
    out += "no group"sv;
  } else {
    out += static_cast<char>('A' + band.group);
  }
  out += " quartiles: "sv;
  appendTooltipPercent(out, static_cast<float>(q.lower));
  out += ", median "sv;
  appendTooltipPercent(out, static_cast<float>(q.median));
  out += ", "sv;
  appendTooltipPercent(out, static_cast<float>(q.upper));
  out += "</title>\n<rect x=\""sv;
  appendNumber(out, left);
  out += "\" y=\""sv;
  appendNumber(out, band.dotTop + 1);
  out += "\" width=\""sv;
  appendNumber(out, right - left);
  out += "\" height=\""sv;
  appendNumber(out, band.dotHeight - 2);
  out += "\"/>\n<line x1=\""sv;
  appendNumber(out, median);
  out += "\" y1=\""sv;
  appendNumber(out, band.dotTop + 1);
  out += "\" x2=\""sv;
  appendNumber(out, median);
  out += "\" y2=\""sv;
  appendNumber(out, band.dotTop + band.dotHeight - 1);
  out += "\" stroke-dasharray=\"4,3\"/>\n</g>\n"sv;
}

}  // namespace

std::string chartSvg(const StockTable& table, const std::vector<std::size_t>& ranked,
                     const GroupTable& groups, std::uint32_t targetDate,
                     std::uint32_t referenceDay) {
  std::vector<float> changes;
  changes.reserve(ranked.size());
  for (std::size_t row : ranked) changes.push_back(table.stocks[row].performance);
  Chart chart{table, groups, chartAxis(std::move(changes)), 3, "3", false, {}, {}};
  if (ranked.size() > 2000) {
    chart.dense = true;
    chart.radius = 1.6;
    chart.radiusText = "1.6";
  }
  std::vector<Band> bands = makeBands(table, ranked);
  double bottom = placeBands(bands, chart.tickRows);
  double height = bottom + kAxisHeight;

  std::string& out = chart.out;
  out.reserve(120 * ranked.size() + 16384);
  out +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
  appendFixed(out, kWidth, 0);
  out += "\" height=\""sv;
  appendFixed(out, height, 0);
  out += "\" viewBox=\"0 0 "sv;
  appendFixed(out, kWidth, 0);
  out += ' ';
  appendFixed(out, height, 0);
  out += "\" font-family=\"sans-serif\">\n<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n"sv;
  appendTitle(chart, ranked.size(), targetDate, referenceDay, mixesClasses(table, bands));
  appendLegend(chart);
  // The labels are put together first, since the band's side says how many stand there.
  // So are the quartiles of a band of many stocks, from the same reading of its stocks.
  std::vector<std::string> labels(bands.size());
  std::vector<std::optional<Quartiles>> quartiles(bands.size());
  for (std::size_t b = 0; b < bands.size(); ++b) {
    BandStocks stocks = bandStocks(chart, bands[b]);
    std::swap(chart.out, labels[b]);
    appendLabels(chart, bands[b], stocks);
    std::swap(chart.out, labels[b]);
    Quartiles q;
    if (bands[b].rows.size() >= kBoxStocks && quartilesOf(std::move(stocks.changes), q)) {
      quartiles[b] = q;
    }
  }
  for (std::size_t b = 0; b < bands.size(); ++b) appendBandFrame(chart, bands[b], b);
  appendAxis(chart, bottom);
  for (std::size_t b = 0; b < bands.size(); ++b) {
    appendStocks(chart, bands[b], false);
    appendStocks(chart, bands[b], true);
    appendQuartiles(chart, bands[b], quartiles[b]);
    appendAverageLine(chart, bands[b]);
    out += labels[b];
  }
  out += "</svg>\n"sv;
  return out;
}

}  // namespace stockscreen
