// The drawing of the chart: the title and legend, the grid and tick values, each band's frame,
// stocks, average line and labels, in the order they stand in the file.
#include "report/chart_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "report/chart_layout.h"
#include "report/svg_text.h"
#include "text/format.h"

namespace stockscreen {

namespace {

using namespace std::string_view_literals;
using namespace chart_layout;
using namespace svg;

// The colours: Okabe and Ito's blue and vermillion, which readers with any common colour
// vision deficiency still tell apart, for the unmarked and the marked stocks.
constexpr std::string_view kUnmarkedColour = "#0072B2";
constexpr std::string_view kMarkedColour = "#D55E00";
constexpr std::string_view kLabelColour = "#8F3F00";  // the marked colour, dark enough for text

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
      "<text x=\"20\" y=\"61\" font-size=\"12\">Above each group the codes of its marked "
      "stocks, the worst first, each with a line to its stock."sv;
  if (mixedClasses) {
    out += " The chart ignores the ranking class, the report's first sort key."sv;
  }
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

// The band's marked stocks, the worst first, equal changes in the band's order; a change that
// is not a number last. Sorted in place, with no buffer to allocate on the way.
std::vector<std::size_t> markedWorstFirst(const Chart& chart, const Band& band) {
  std::vector<std::pair<std::size_t, std::size_t>> marked;  // (stock row, place in the band)
  for (std::size_t i = 0; i < band.rows.size(); ++i) {
    if (chart.table.stocks[band.rows[i]].mark == 'J') marked.emplace_back(band.rows[i], i);
  }
  auto change = [&](const std::pair<std::size_t, std::size_t>& m) {
    return chart.table.stocks[m.first].performance;
  };
  std::sort(marked.begin(), marked.end(), [&](const auto& a, const auto& b) {
    bool aNumber = !std::isnan(change(a)), bNumber = !std::isnan(change(b));
    if (aNumber != bNumber) return aNumber;
    if (aNumber && change(a) != change(b)) return change(a) < change(b);
    return a.second < b.second;
  });
  std::vector<std::size_t> rows;
  rows.reserve(marked.size());
  for (const auto& m : marked) rows.push_back(m.first);
  return rows;
}

// The codes of the band's marked stocks in two rows above its dots, the worst first, each with a
// thin line to its stock, until one finds no place near its stock; notes how many stand there.
void appendLabels(Chart& chart, Band& band) {
  std::string& out = chart.out;
  std::vector<std::size_t> marked = markedWorstFirst(chart, band);
  band.marked = marked.size();
  Spans rows[2];
  AverageText beyond = beyondAverageText(chart, band);
  if (!beyond.text.empty()) rows[0].emplace_back(beyond.left, beyond.right);
  std::string lines, codes;
  for (std::size_t row : marked) {
    const StockRow& stock = chart.table.stocks[row];
    std::string_view code = fieldText(stock.code);
    double half = 3.2 * static_cast<double>(code.size()) + 1, centre = 0;
    double x = xOf(chart.axis, stock.performance);
    int r = placeLabel(rows, x, half, centre);
    if (r < 0) break;
    ++band.labelled;
    double baseline = band.top + kLabelRowHeight * static_cast<double>(r + 1);
    lines += "<line x1=\""sv;
    appendNumber(lines, centre);
    lines += "\" y1=\""sv;
    appendNumber(lines, baseline + 2);
    lines += "\" x2=\""sv;
    appendNumber(lines, x);
    lines += "\" y2=\""sv;
    appendNumber(lines, stockY(chart, band, row) - chart.radius);
    lines += "\"/>\n"sv;
    codes += "<text x=\""sv;
    appendNumber(codes, centre);
    codes += "\" y=\""sv;
    appendNumber(codes, baseline);
    codes += "\">"sv;
    appendXmlText(codes, code);
    codes += "</text>\n"sv;
  }
  if (band.labelled == 0) return;
  out += "<g stroke=\""sv;
  out += kLabelColour;
  out += "\" stroke-width=\"0.6\" stroke-opacity=\"0.7\">\n"sv;
  out += lines;
  out += "</g>\n<g font-size=\"9\" text-anchor=\"middle\" fill=\""sv;
  out += kLabelColour;
  out += "\">\n"sv;
  out += codes;
  out += "</g>\n"sv;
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
  std::vector<std::string> labels(bands.size());
  for (std::size_t b = 0; b < bands.size(); ++b) {
    std::swap(chart.out, labels[b]);
    appendLabels(chart, bands[b]);
    std::swap(chart.out, labels[b]);
  }
  for (std::size_t b = 0; b < bands.size(); ++b) appendBandFrame(chart, bands[b], b);
  appendAxis(chart, bottom);
  for (std::size_t b = 0; b < bands.size(); ++b) {
    appendStocks(chart, bands[b], false);
    appendStocks(chart, bands[b], true);
    appendAverageLine(chart, bands[b]);
    out += labels[b];
  }
  out += "</svg>\n"sv;
  return out;
}

}  // namespace stockscreen
