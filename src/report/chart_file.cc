#include "report/chart_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "text/format.h"
#include "text/utf8.h"

namespace stockscreen {

namespace {

using namespace std::string_view_literals;

// The colours: Okabe and Ito's blue and vermillion, which readers with any common colour
// vision deficiency still tell apart, for the unmarked and the marked stocks.
constexpr std::string_view kUnmarkedColour = "#0072B2";
constexpr std::string_view kMarkedColour = "#D55E00";
constexpr std::string_view kLabelColour = "#8F3F00";  // the marked colour, dark enough for text

// The page: the group names at the left, the plot beside them, the bands below the title.
constexpr double kWidth = 1000, kPlotLeft = 150, kPlotRight = 960;
constexpr double kTitleHeight = 96;  // title, subtitle, legend and the upper axis labels
constexpr double kLabelRows = 2, kLabelRowHeight = 11, kBandGap = 8;
constexpr double kAxisHeight = 44;  // the lower axis labels and its caption
constexpr std::size_t kNoGroup = 26;

// A band: the ranked rows of one group letter (or of none), in the order given.
struct Band {
  std::size_t group = 0;  // 0 to 25 for A to Z, kNoGroup
  std::vector<std::size_t> rows;
  double top = 0, dotTop = 0, dotHeight = 0;
};

struct Chart {
  const StockTable& table;
  const StockOutcomes& outcomes;
  ChartAxis axis;
  double radius = 3;
  std::string_view radiusText = "3";
  bool dense = false;  // many stocks: smaller dots that show through each other
  std::string out;
};

template <class Whole>
void appendWhole(std::string& out, Whole value) {
  char text[24];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// A coordinate with one decimal, from its value in tenths rounded half away from zero.
void appendNumber(std::string& out, double value) {
  long tenths = std::lround(value * 10);
  if (tenths < 0) {
    out += '-';
    tenths = -tenths;
  }
  appendWhole(out, tenths / 10);
  out += '.';
  out += static_cast<char>('0' + tenths % 10);
}

void appendFixed(std::string& out, double value, int decimals) {
  char text[kFormatBufferBytes];
  out.append(text, formatFixed(text, value, 0, decimals));
}

// Appends the valid UTF-8 sequence at `at` of `text` as it is, U+FFFE and U+FFFF, which XML
// does not allow, as U+FFFD; returns its length.
std::size_t appendUtf8Sequence(std::string& out, std::string_view text, std::size_t at) {
  char32_t point = 0;
  std::size_t length = utf8SequenceAt(text, at, point);
  if (point == 0xFFFE || point == 0xFFFF) {
    out += "&#xFFFD;"sv;
  } else {
    out += text.substr(at, length);
  }
  return length;
}

// A stock list's bytes as XML text: a text that is valid UTF-8 as UTF-8, any other one's bytes
// 128 to 255 read as Latin-1, control bytes as the replacement character, which keeps the file
// well-formed whatever the list holds.
void appendXmlText(std::string& out, std::string_view text) {
  bool plain = true;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    plain = plain && byte >= 0x20 && byte < 0x80 && c != '&' && c != '<' && c != '>' && c != '"';
  }
  if (plain) {
    out += text;
    return;
  }
  bool utf8 = isUtf8(text);
  for (std::size_t at = 0; at < text.size(); ++at) {
    char c = text[at];
    auto byte = static_cast<unsigned char>(c);
    if (utf8 && byte >= 0x80) {
      at += appendUtf8Sequence(out, text, at) - 1;
    } else if (c == '&') {
      out += "&amp;"sv;
    } else if (c == '<') {
      out += "&lt;"sv;
    } else if (c == '>') {
      out += "&gt;"sv;
    } else if (c == '"') {
      out += "&quot;"sv;
    } else if (byte < 0x20) {
      out += "&#xFFFD;"sv;
    } else if (byte >= 0x80) {
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
    } else {
      out += c;
    }
  }
}

// A change in percent for the tooltips and the side texts, "+" before a positive one.
void appendPercent(std::string& out, float value) {
  char text[64];
  char* end = text;
  if (value > 0) *end++ = '+';
  end = std::to_chars(end, text + sizeof text - 1, value).ptr;
  *end++ = '%';
  out.append(text, end);
}

double xOf(const ChartAxis& axis, double value) {
  double clamped = std::clamp(value, axis.low, axis.high);
  return kPlotLeft + (clamped - axis.low) / (axis.high - axis.low) * (kPlotRight - kPlotLeft);
}

// The first of 1, 2 and 5 times a power of ten that is at least `raw`. Only multiplications and
// divisions by ten, so every platform finds the same step.
double niceStep(double raw) {
  double magnitude = 1;
  while (raw >= 10 * magnitude) magnitude *= 10;
  while (raw < magnitude) magnitude /= 10;
  for (double factor : {1.0, 2.0, 5.0}) {
    if (factor * magnitude >= raw) return factor * magnitude;
  }
  return 10 * magnitude;
}

// A stock's place inside its band's dot area: spread by its list position, the same every run.
double jitter(std::size_t row) {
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

// Gives each band its height from its number of stocks: a dense band gets more room to spread.
double placeBands(std::vector<Band>& bands) {
  double top = kTitleHeight;
  for (Band& band : bands) {
    band.top = top;
    band.dotTop = top + kLabelRows * kLabelRowHeight + 4;
    band.dotHeight = std::min(120.0, 16 + 4 * std::sqrt(static_cast<double>(band.rows.size())));
    top = band.dotTop + band.dotHeight + kBandGap;
  }
  return top;
}

void appendTitle(Chart& chart, std::size_t rankedCount, std::uint32_t targetDate,
                 std::uint32_t referenceDay) {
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
}

void appendLegend(Chart& chart) {
  std::string& out = chart.out;
  out += "<g font-size=\"12\">\n<circle cx=\"26\" cy=\"62\" r=\"4\" fill=\""sv;
  out += kUnmarkedColour;
  out +=
      "\"/><text x=\"34\" y=\"66\">N: not worse than its group</text>\n"
      "<circle cx=\"226\" cy=\"62\" r=\"4\" fill=\"";
  out += kMarkedColour;
  out +=
      "\"/><text x=\"234\" y=\"66\">J: worse than its group's average (marked)</text>\n"
      "<line x1=\"506\" y1=\"55\" x2=\"506\" y2=\"69\" stroke=\"#000\" stroke-width=\"2\"/>"
      "<text x=\"514\" y=\"66\">group average</text>\n"
      "<path d=\"M626,62l7,-5v10z\" fill=\"#555\"/>"
      "<text x=\"638\" y=\"66\">beyond the axis, drawn at its end</text>\n</g>\n";
}

// The grid lines over all bands and the tick labels above and below them.
void appendAxis(Chart& chart, double bottom) {
  std::string& out = chart.out;
  const ChartAxis& axis = chart.axis;
  long first = std::lround(axis.low / axis.step), last = std::lround(axis.high / axis.step);
  out += "<g font-size=\"11\" text-anchor=\"middle\">\n"sv;
  for (long k = first; k <= last; ++k) {
    float value = static_cast<float>(static_cast<double>(k) * axis.step);
    double x = xOf(axis, static_cast<double>(k) * axis.step);
    out += "<line x1=\""sv;
    appendNumber(out, x);
    out += "\" y1=\""sv;
    appendNumber(out, kTitleHeight - 6);
    out += "\" x2=\""sv;
    appendNumber(out, x);
    out += "\" y2=\""sv;
    appendNumber(out, bottom + 4);
    out += k == 0 ? "\" stroke=\"#777\"/>"sv : "\" stroke=\"#ddd\"/>"sv;
    for (double y : {kTitleHeight - 10, bottom + 16}) {
      out += "<text x=\""sv;
      appendNumber(out, x);
      out += "\" y=\""sv;
      appendNumber(out, y);
      out += "\">"sv;
      appendPercent(out, value == 0 ? 0.0f : value);
      out += "</text>"sv;
    }
    out += '\n';
  }
  out += "<text x=\""sv;
  appendNumber(out, (kPlotLeft + kPlotRight) / 2);
  out += "\" y=\""sv;
  appendNumber(out, bottom + 34);
  out += "\">change in percent</text>\n</g>\n"sv;
}

// The band's background, and its group letter, count and average at the side.
void appendBandFrame(Chart& chart, const Band& band, std::size_t index) {
  std::string& out = chart.out;
  const GroupStatistics* stats =
      band.group == kNoGroup ? nullptr : &chart.outcomes.groups[band.group];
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
  out += "</g>\n"sv;
}

// The group's average as a line across the band's dots, drawn over them.
void appendAverageLine(Chart& chart, const Band& band) {
  if (band.group == kNoGroup) return;
  const GroupStatistics& stats = chart.outcomes.groups[band.group];
  if (stats.count == 0 || !std::isfinite(stats.average)) return;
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
  out += " average "sv;
  appendPercent(out, stats.average);
  out += "</title></line>\n"sv;
}

// A dot's coordinate in whole pixels, which is as fine as the eye tells dots apart.
void appendPixel(std::string& out, double value) { appendWhole(out, std::lround(value)); }

// A change with two decimals for a tooltip, "+" before a positive one.
void appendTooltipPercent(std::string& out, float value) {
  char text[64];
  char* end = text;
  if (value > 0) *end++ = '+';
  end = std::to_chars(end, text + sizeof text - 1, value, std::chars_format::fixed, 2).ptr;
  *end++ = '%';
  out.append(text, end);
}

// One stock: a dot, or at an end of the axis a triangle pointing beyond it; its tooltip holds
// its code and change.
void appendStock(Chart& chart, const Band& band, std::size_t row) {
  std::string& out = chart.out;
  const StockRow& stock = chart.table.stocks[row];
  double x = xOf(chart.axis, stock.performance);
  double y = band.dotTop + chart.radius + jitter(row) * (band.dotHeight - 2 * chart.radius);
  bool beyond = stock.performance < chart.axis.low || stock.performance > chart.axis.high;
  if (beyond) {
    out += "<path d=\"M"sv;
    appendPixel(out, stock.performance < chart.axis.low ? x - 2 : x + 2);
    out += ',';
    appendPixel(out, y);
    out += stock.performance < chart.axis.low ? "l7,-4v8z\"><title>"sv : "l-7,-4v8z\"><title>"sv;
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
  out += beyond ? " (beyond the axis)</title></path>\n"sv : "</title></circle>\n"sv;
}

// The band's stocks of one mark, in one group of their colour.
void appendStocks(Chart& chart, const Band& band, bool marked) {
  std::string& out = chart.out;
  out += "<g fill=\""sv;
  out += marked ? kMarkedColour : kUnmarkedColour;
  out += chart.dense ? "\" fill-opacity=\"0.55\">\n"sv : "\">\n"sv;
  for (std::size_t row : band.rows) {
    if ((chart.table.stocks[row].mark == 'J') == marked) appendStock(chart, band, row);
  }
  out += "</g>\n"sv;
}

// The codes of the band's marked stocks, in two rows above its dots, each where it does not
// run into the one before it in its row.
void appendLabels(Chart& chart, const Band& band) {
  std::string& out = chart.out;
  std::vector<std::pair<double, std::size_t>> marked;
  for (std::size_t row : band.rows) {
    if (chart.table.stocks[row].mark == 'J') {
      marked.emplace_back(xOf(chart.axis, chart.table.stocks[row].performance), row);
    }
  }
  std::sort(marked.begin(), marked.end());
  double ends[static_cast<int>(kLabelRows)] = {0, 0};
  bool any = false;
  for (const auto& [x, row] : marked) {
    std::string_view code = fieldText(chart.table.stocks[row].code);
    double half = 2.8 * static_cast<double>(code.size()) + 1;
    if (x - half < kPlotLeft - 20 || x + half > kWidth - 10) continue;
    for (std::size_t r = 0; r < static_cast<std::size_t>(kLabelRows); ++r) {
      if (x - half < ends[r] + 3) continue;
      ends[r] = x + half;
      if (!any) {
        out += "<g font-size=\"9\" text-anchor=\"middle\" fill=\""sv;
        out += kLabelColour;
        out += "\">\n"sv;
        any = true;
      }
      out += "<text x=\""sv;
      appendNumber(out, x);
      out += "\" y=\""sv;
      appendNumber(out, band.top + kLabelRowHeight * static_cast<double>(r + 1));
      out += "\">"sv;
      appendXmlText(out, code);
      out += "</text>\n"sv;
      break;
    }
  }
  if (any) out += "</g>\n"sv;
}

}  // namespace

ChartAxis chartAxis(std::vector<float> changes, const GroupTable& groups) {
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
    auto [least, most] = std::minmax_element(changes.begin(), changes.end());
    low = std::max<double>(*least, q1 - reach);
    high = std::min<double>(*most, q3 + reach);
  }
  for (const GroupStatistics& stats : groups) {
    if (stats.count == 0 || !std::isfinite(stats.average)) continue;
    low = std::min<double>(low, stats.average);
    high = std::max<double>(high, stats.average);
  }
  low = std::min(low, 0.0);
  high = std::max(high, 0.0);
  if (high - low < 1) high = low + 1;
  ChartAxis axis;
  axis.step = niceStep((high - low) / 8);
  axis.low = std::floor(low / axis.step) * axis.step;
  axis.high = std::ceil(high / axis.step) * axis.step;
  return axis;
}

std::string chartSvg(const StockTable& table, const std::vector<std::size_t>& ranked,
                     const StockOutcomes& outcomes, std::uint32_t targetDate,
                     std::uint32_t referenceDay) {
  std::vector<float> changes;
  changes.reserve(ranked.size());
  for (std::size_t row : ranked) changes.push_back(table.stocks[row].performance);
  Chart chart{table, outcomes, chartAxis(std::move(changes), outcomes.groups), 3, "3", false, {}};
  if (ranked.size() > 2000) {
    chart.dense = true;
    chart.radius = 1.6;
    chart.radiusText = "1.6";
  }
  std::vector<Band> bands = makeBands(table, ranked);
  double bottom = placeBands(bands);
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
  appendTitle(chart, ranked.size(), targetDate, referenceDay);
  appendLegend(chart);
  for (std::size_t b = 0; b < bands.size(); ++b) appendBandFrame(chart, bands[b], b);
  appendAxis(chart, bottom);
  for (const Band& band : bands) {
    appendStocks(chart, band, false);
    appendStocks(chart, band, true);
    appendAverageLine(chart, band);
    appendLabels(chart, band);
  }
  out += "</svg>\n"sv;
  return out;
}

}  // namespace stockscreen
