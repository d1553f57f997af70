// The range's chart draws its days at equal steps, its values on the daily chart's kind of
// percent axis (holding every value and 0), a line per value with a gap where a day
// has none, and marks on its days, on every one of a short range and thinned on a long one.
#include "report/range_chart.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>

#include "report/chart_layout.h"
#include "report/svg_text.h"
#include "text/format.h"

namespace stockscreen {

namespace {

using namespace std::string_view_literals;
using namespace svg;

constexpr double kWidth = 1000, kLeft = 80, kRight = 960, kTop = 130, kBottom = 450;
constexpr double kHeight = 520;
constexpr std::size_t kMostMarks = 40;     // on a line; more days have every k-th marked
constexpr std::size_t kMostDayTexts = 12;  // dates under the axis; more show their months

enum class Shape { square, circle, diamond };

// A line of the chart: its value of each day, how it looks, and its name in its tooltips. The
// marked stocks' lines are thicker, the follow-up's dashed, the index's dashed and dotted, so
// that each reads in grey as well.
struct Series {
  std::optional<float> RangeChartDay::*value;
  std::string_view what;  // in the tooltips
  std::string_view colour;
  std::string_view dashes;  // empty for a solid line
  double width;
  Shape shape;
};

constexpr Series kSeries[] = {
    {&RangeChartDay::marked, "marked", kMarkedColour, "", 2.2, Shape::square},
    {&RangeChartDay::others, "not marked", kUnmarkedColour, "", 1.4, Shape::circle},
    {&RangeChartDay::markedFollowup, "marked, followed", kMarkedColour, "8,4", 2.2, Shape::square},
    {&RangeChartDay::othersFollowup, "not marked, followed", kUnmarkedColour, "3,3", 1.4,
     Shape::circle},
    {&RangeChartDay::index, "index", "#000", "9,3,2,3", 1.2, Shape::diamond},
};

struct Frame {
  const RangeChart& chart;
  ChartAxis axis;
  double step = 0;  // between two days
  std::string out;
};

double xOfDay(const Frame& frame, std::size_t k) {
  return kLeft + (static_cast<double>(k) + 0.5) * frame.step;
}

double yOf(const Frame& frame, double value) {
  const ChartAxis& axis = frame.axis;
  double clamped = std::clamp(value, axis.low, axis.high);
  return kBottom - (clamped - axis.low) / (axis.high - axis.low) * (kBottom - kTop);
}

void appendDate(std::string& out, std::uint32_t date) {
  char text[kFormatBufferBytes];
  out.append(text, formatText(text, sizeof text, "%08u", date));
}

// A date as the axis writes it: "2026-03-02", or its month alone, "2026-03".
void appendAxisDate(std::string& out, std::uint32_t date, bool monthOnly) {
  char text[kFormatBufferBytes];
  std::size_t length =
      monthOnly ? formatText(text, sizeof text, "%04u-%02u", date / 10000, date / 100 % 100)
                : formatText(text, sizeof text, "%04u-%02u-%02u", date / 10000, date / 100 % 100,
                             date % 100);
  out.append(text, length);
}

void appendMark(std::string& out, Shape shape, double x, double y) {
  switch (shape) {
    case Shape::square:
      out += "<path d=\"M"sv;
      appendNumber(out, x - 3);
      out += ',';
      appendNumber(out, y - 3);
      out += "h6v6h-6z\">"sv;
      return;
    case Shape::circle:
      out += "<circle cx=\""sv;
      appendNumber(out, x);
      out += "\" cy=\""sv;
      appendNumber(out, y);
      out += "\" r=\"3\">"sv;
      return;
    case Shape::diamond:
      out += "<path d=\"M"sv;
      appendNumber(out, x);
      out += ',';
      appendNumber(out, y - 4);
      out += "l4,4l-4,4l-4,-4z\">"sv;
      return;
  }
}

std::string_view closingOf(Shape shape) {
  return shape == Shape::circle ? "</title></circle>\n"sv : "</title></path>\n"sv;
}

// The attributes of a series' marks: filled for the marked stocks, hollow for the others, as
// the daily chart draws them.
void appendMarkStyle(std::string& out, const Series& series) {
  if (series.shape == Shape::circle) {
    out += "fill=\"#fff\" stroke=\""sv;
    out += series.colour;
    out += "\" stroke-width=\"1.3\""sv;
  } else {
    out += "fill=\""sv;
    out += series.colour;
    out += "\""sv;
  }
}

void appendLineStyle(std::string& out, const Series& series) {
  out += "fill=\"none\" stroke=\""sv;
  out += series.colour;
  out += "\" stroke-width=\""sv;
  appendNumber(out, series.width);
  out += "\""sv;
  if (!series.dashes.empty()) {
    out += " stroke-dasharray=\""sv;
    out += series.dashes;
    out += "\""sv;
  }
}

void appendTitle(Frame& frame) {
  std::string& out = frame.out;
  const std::vector<RangeChartDay>& days = frame.chart.days;
  out += "<text x=\"20\" y=\"26\" font-size=\"17\" font-weight=\"bold\">Changes over the range: "sv;
  if (!days.empty()) {
    appendDate(out, days.front().date);
    out += " to "sv;
    appendDate(out, days.back().date);
    out += ", "sv;
  }
  appendWhole(out, days.size());
  out +=
      days.size() == 1 ? " day with its report</text>\n"sv : " days with their reports</text>\n"sv;
  out +=
      "<text x=\"20\" y=\"45\" font-size=\"12\">Each day's ranked stocks, marked (worse than "
      "their group's average) and not: their average change from the reference trading day "
      "to the day, solid,</text>\n<text x=\"20\" y=\"61\" font-size=\"12\">and how the same "
      "stocks did "sv;
  out += frame.chart.followupSpan;
  out += ", dashed, beside the index over the same days.</text>\n"sv;
}

// A legend entry: a piece of the series' line with its mark, and its text.
void appendLegendEntry(Frame& frame, const Series& series, double x, double y,
                       std::string_view text) {
  std::string& out = frame.out;
  out += "<path d=\"M"sv;
  appendNumber(out, x);
  out += ',';
  appendNumber(out, y);
  out += "h36\" "sv;
  appendLineStyle(out, series);
  out += "/>\n<g "sv;
  appendMarkStyle(out, series);
  out += '>';
  appendMark(out, series.shape, x + 18, y);
  out += "<title>"sv;
  out += series.what;
  out += closingOf(series.shape);
  out += "</g>\n<text x=\""sv;
  appendNumber(out, x + 44);
  out += "\" y=\""sv;
  appendNumber(out, y + 4);
  out += "\">"sv;
  out += text;
  out += "</text>\n"sv;
}

bool anyValue(const RangeChart& chart, const Series& series) {
  return std::any_of(chart.days.begin(), chart.days.end(),
                     [&](const RangeChartDay& day) { return (day.*series.value).has_value(); });
}

void appendLegend(Frame& frame) {
  frame.out += "<g font-size=\"12\">\n"sv;
  appendLegendEntry(frame, kSeries[0], 20, 84, "marked (J), the day's change"sv);
  appendLegendEntry(frame, kSeries[1], 330, 84, "not marked (N), the day's change"sv);
  appendLegendEntry(frame, kSeries[4], 660, 84,
                    anyValue(frame.chart, kSeries[4]) ? "the index, over the same days"sv
                                                      : "the index: no value on these days"sv);
  appendLegendEntry(frame, kSeries[2], 20, 104, "marked, followed"sv);
  appendLegendEntry(frame, kSeries[3], 330, 104, "not marked, followed"sv);
  frame.out += "</g>\n"sv;
}

// The grid: a line and a value at each tick of the percent axis, 0 darker; under the plot the
// dates of the days, or of the first day of each month, each with a faint line.
void appendGrid(Frame& frame) {
  std::string& out = frame.out;
  const ChartAxis& axis = frame.axis;
  out += "<g font-size=\"11\">\n"sv;
  auto [first, last] = chart_layout::tickRange(axis);
  for (long k = first; k <= last; ++k) {
    double value = static_cast<double>(k) * axis.step;
    double y = yOf(frame, value);
    out += "<line x1=\""sv;
    appendNumber(out, kLeft);
    out += "\" y1=\""sv;
    appendNumber(out, y);
    out += "\" x2=\""sv;
    appendNumber(out, kRight);
    out += "\" y2=\""sv;
    appendNumber(out, y);
    out += k == 0 ? "\" stroke=\"#777\"/>\n"sv : "\" stroke=\"#ddd\"/>\n"sv;
    out += "<text x=\""sv;
    appendNumber(out, kLeft - 8);
    out += "\" y=\""sv;
    appendNumber(out, y + 4);
    out += "\" text-anchor=\"end\">"sv;
    float shown = static_cast<float>(value);
    appendTickPercent(out, shown == 0 ? 0.0f : shown);
    out += "</text>\n"sv;
  }
  const std::vector<RangeChartDay>& days = frame.chart.days;
  bool monthly = days.size() > kMostDayTexts;
  std::vector<std::size_t> shown;
  for (std::size_t k = 0; k < days.size(); ++k) {
    if (!monthly || k == 0 || days[k].date / 100 != days[k - 1].date / 100) shown.push_back(k);
  }
  std::size_t every = (shown.size() + kMostDayTexts - 1) / kMostDayTexts;
  for (std::size_t i = 0; i < shown.size(); i += std::max<std::size_t>(every, 1)) {
    double x = xOfDay(frame, shown[i]);
    out += "<line x1=\""sv;
    appendNumber(out, x);
    out += "\" y1=\""sv;
    appendNumber(out, kTop);
    out += "\" x2=\""sv;
    appendNumber(out, x);
    out += "\" y2=\""sv;
    appendNumber(out, kBottom + 4);
    out += "\" stroke=\"#eee\"/>\n<text x=\""sv;
    appendNumber(out, x);
    out += "\" y=\""sv;
    appendNumber(out, kBottom + 22);
    out += "\" text-anchor=\"middle\">"sv;
    appendAxisDate(out, days[shown[i]].date, monthly);
    out += "</text>\n"sv;
  }
  out += "<text x=\""sv;
  appendNumber(out, (kLeft + kRight) / 2);
  out += "\" y=\""sv;
  appendNumber(out, kBottom + 44);
  out += monthly ? "\" text-anchor=\"middle\">trading days, each month from its first</text>\n"sv
                 : "\" text-anchor=\"middle\">trading days</text>\n"sv;
  out += "</g>\n"sv;
}

// A series: its line through the days that have its value, broken where one has none, then
// its marks with their tooltips: on every day of a short range, on every k-th of a long one,
// and on a day alone between gaps, which has no line.
void appendSeries(Frame& frame, const Series& series) {
  const std::vector<RangeChartDay>& days = frame.chart.days;
  std::string& out = frame.out;
  std::string path;
  bool open = false;
  for (std::size_t k = 0; k < days.size(); ++k) {
    const std::optional<float>& value = days[k].*series.value;
    if (!value) {
      open = false;
      continue;
    }
    path += open ? 'L' : 'M';
    appendNumber(path, xOfDay(frame, k));
    path += ',';
    appendNumber(path, yOf(frame, *value));
    open = true;
  }
  if (path.empty()) return;
  out += "<path d=\""sv;
  out += path;
  out += "\" "sv;
  appendLineStyle(out, series);
  out += " stroke-linejoin=\"round\"/>\n<g "sv;
  appendMarkStyle(out, series);
  out += ">\n"sv;
  std::size_t every = (days.size() + kMostMarks - 1) / kMostMarks;
  auto has = [&](std::size_t k) { return k < days.size() && (days[k].*series.value).has_value(); };
  for (std::size_t k = 0; k < days.size(); ++k) {
    if (!has(k)) continue;
    bool alone = !(k > 0 && has(k - 1)) && !has(k + 1);
    if (k % every != 0 && !alone) continue;
    appendMark(out, series.shape, xOfDay(frame, k), yOf(frame, *(days[k].*series.value)));
    out += "<title>"sv;
    appendDate(out, days[k].date);
    out += ' ';
    out += series.what;
    out += ": "sv;
    appendTooltipPercent(out, *(days[k].*series.value));
    out += closingOf(series.shape);
  }
  out += "</g>\n"sv;
}

}  // namespace

RangeChart rangeChartOf(const Horizons& horizons, const std::vector<FollowupLine>& lines) {
  auto average = [](const ChangeAverage& a) {
    return a.count > 0 ? std::optional<float>(a.average) : std::nullopt;
  };
  RangeChart chart;
  const unsigned first = horizons.count > 0 ? horizons.days[0] : 0;
  chart.followupSpan =
      "over " + std::to_string(first) + (first == 1 ? " trading day" : " trading days");
  chart.days.reserve(lines.size());
  for (const FollowupLine& line : lines) {
    RangeChartDay day;
    day.date = line.date;
    day.marked = average(line.markedChange);
    day.others = average(line.unmarkedChange);
    if (line.horizonCount > 0 && line.horizons[0].date != 0) {
      const HorizonFollowup& horizon = line.horizons[0];
      day.markedFollowup = average(horizon.marked);
      day.othersFollowup = average(horizon.unmarked);
      day.index = horizon.indexChange;
    }
    chart.days.push_back(day);
  }
  return chart;
}

std::string rangeChartName(const std::string& followupName) {
  return followupName.substr(0, followupName.rfind('.')) + ".svg";
}

std::string rangeChartSvg(const RangeChart& chart) {
  std::vector<float> values;
  for (const RangeChartDay& day : chart.days) {
    for (const Series& series : kSeries) {
      if (const std::optional<float>& value = day.*series.value) values.push_back(*value);
    }
  }
  Frame frame{chart, chartAxisOfAll(values), 0, {}};
  frame.step = (kRight - kLeft) / static_cast<double>(std::max<std::size_t>(chart.days.size(), 1));
  std::string& out = frame.out;
  out.reserve(16384 + 600 * chart.days.size());
  out +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
  appendFixed(out, kWidth, 0);
  out += "\" height=\""sv;
  appendFixed(out, kHeight, 0);
  out += "\" viewBox=\"0 0 "sv;
  appendFixed(out, kWidth, 0);
  out += ' ';
  appendFixed(out, kHeight, 0);
  out += "\" font-family=\"sans-serif\">\n<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n"sv;
  appendTitle(frame);
  appendLegend(frame);
  appendGrid(frame);
  // The index behind the stocks' lines, the marked ones in front.
  for (std::size_t k = std::size(kSeries); k-- > 0;) appendSeries(frame, kSeries[k]);
  out += "</svg>\n"sv;
  return out;
}

}  // namespace stockscreen
