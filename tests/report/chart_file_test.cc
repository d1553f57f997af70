// The chart: the percent axis and its clipping, and the SVG of hostile and of many stocks, which
// stays self-contained, well-formed text and small.
#include "report/chart_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace stockscreen {
namespace {

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(ChartFile, TheAxisHoldsTheBulkAndZeroAndClipsTheExtremesAndFallsNoLowerThanAllLost) {
  std::vector<float> bulk;
  for (int i = -10; i <= 10; ++i) bulk.push_back(static_cast<float>(i));
  std::vector<float> withExtreme = bulk;
  withExtreme.push_back(5000);
  withExtreme.push_back(-100);
  const struct {
    const char* what;
    std::vector<float> changes;
    ChartAxis axis;
  } cases[] = {
      {"no stock", {}, {0, 1, 0.2}},
      {"one stock", {7}, {0, 7, 1}},
      {"equal stocks", {3, 3, 3}, {0, 3, 0.5}},
      {"the bulk", bulk, {-10, 10, 5}},
      {"extremes far beyond the quartiles are clipped", withExtreme, {-10, 10, 5}},
      {"all falls", {-30, -20, -25}, {-30, 0, 5}},
      {"a step beyond -100 stops there", {-99, 0, 500, 1000, 1500}, {-100, 1600, 200}},
      {"changes below -100 are clipped", {-400, -300, -200, -100, 0}, {-100, 0, 20}},
      // Of six changes the quartiles are the 2nd and the 5th smallest (0 and 20): 50 is within
      // three interquartile ranges of them, beyond those of the 4th smallest.
      {"the upper quartile of six", {50, 0, 20, 0, 10, 0}, {0, 50, 10}},
      // Of seven the 2nd and the 6th smallest (-20 and 0): -50 is within reach of them.
      {"the lower quartile of seven", {0, -20, 0, -50, 0, -10, 0}, {-50, 0, 10}},
      // Quartiles of 0 reach 3 percent beyond them, and no further.
      {"the least reach around the bulk", {0, 0, 2, 0, 0, -2, 0, 0}, {-2, 2, 0.5}},
      {"the least reach holds its bound", {0, 0, 3, 0, 0, -3.5f, 0, 0}, {0, 3, 0.5}},
  };
  for (const auto& c : cases) {
    ChartAxis axis = chartAxis(c.changes);
    EXPECT_DOUBLE_EQ(axis.low, c.axis.low) << c.what;
    EXPECT_DOUBLE_EQ(axis.high, c.axis.high) << c.what;
    EXPECT_DOUBLE_EQ(axis.step, c.axis.step) << c.what;
  }
}

// The range's chart holds each of its few values whole: its axis clips none but below -100.
TEST(ChartFile, TheAxisOfAllHoldsEveryValueAndZero) {
  const struct {
    const char* what;
    std::vector<float> values;
    ChartAxis axis;
  } cases[] = {
      {"no value", {}, {0, 1, 0.2}},
      {"the day's changes far from their follow-up",
       {-15.5f, 37.5f, 0.5f, -1, 2, 0.3f},
       {-20, 40, 10}},
      {"an extreme stays", {0, 1, 2, 3, 5000}, {0, 5000, 1000}},
      {"below -100 is clipped", {-400, 10}, {-100, 20, 20}},
  };
  for (const auto& c : cases) {
    ChartAxis axis = chartAxisOfAll(c.values);
    EXPECT_DOUBLE_EQ(axis.low, c.axis.low) << c.what;
    EXPECT_DOUBLE_EQ(axis.high, c.axis.high) << c.what;
    EXPECT_DOUBLE_EQ(axis.step, c.axis.step) << c.what;
  }
}

StockRow ranked(const std::string& code, const std::string& name, char group, float change,
                char mark) {
  StockRow row;
  row.code = code;
  row.name = name;
  row.rankClass = 'A';
  row.groupLetter = group;
  row.referencePrice = "1.00";
  row.targetPrice = "1.00";
  row.performance = change;
  row.mark = mark;
  return row;
}

struct Screened {
  StockTable table;
  std::vector<std::size_t> ranked;
  GroupTable groups{};
};

Screened screened(std::vector<StockRow> rows) {
  Screened s;
  s.table.stocks = std::move(rows);
  for (std::size_t i = 0; i < s.table.stocks.size(); ++i) s.ranked.push_back(i);
  return s;
}

// True when the text is UTF-8 of characters that XML allows: tab, line ends, U+0020 to U+D7FF,
// U+E000 to U+FFFD and U+10000 to U+10FFFF.
bool holdsOnlyXmlCharacters(const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    std::size_t length = byte(at) < 0x80   ? 1
                         : byte(at) < 0xC2 ? 0
                         : byte(at) < 0xE0 ? 2
                         : byte(at) < 0xF0 ? 3
                                           : 4;
    if (length == 0 || at + length > text.size()) return false;
    char32_t point = length == 1 ? byte(at) : byte(at) & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      if ((byte(at + k) & 0xC0) != 0x80) return false;
      point = (point << 6) | (byte(at + k) & 0x3F);
    }
    bool allowed = point == '\t' || point == '\n' || point == '\r' ||
                   (point >= 0x20 && point <= 0xD7FF) || (point >= 0xE000 && point <= 0xFFFD) ||
                   (point >= 0x10000 && point <= 0x10FFFF);
    if (!allowed) return false;
    at += length;
  }
  return true;
}

// True when every byte sequence is UTF-8 of at most two bytes and every "&" starts an entity.
bool isPlainUtf8WithEntities(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 && byte != '\n') return false;
    if (byte >= 0x80) {
      if ((byte & 0xE0) != 0xC0 || i + 1 == text.size() ||
          (static_cast<unsigned char>(text[i + 1]) & 0xC0) != 0x80) {
        return false;
      }
      ++i;
    }
    if (text[i] == '&') {
      std::size_t end = text.find(';', i);
      std::string entity = text.substr(i, end - i + 1);
      if (entity != "&amp;" && entity != "&lt;" && entity != "&gt;" && entity != "&quot;" &&
          entity != "&#xFFFD;") {
        return false;
      }
    }
  }
  return true;
}

TEST(ChartFile, DrawsEveryRankedStockWithItsTooltipAndEscapesHostileCodes) {
  Screened s = screened({
      ranked("A&<b>\"", "Amp", 'A', 10, 'N'),
      ranked("L\xe9\x01\x1f", "Low", 'A', -20, 'J'),
      ranked("FAR", "Far out", 'A', 9000, 'N'),
      ranked("NONE1", "No group", 0, 5, 'N'),
      ranked("LOWER", "Lower case", 'b', 6, 'N'),
  });
  for (int i = 0; i < 20; ++i) {
    s.table.stocks.push_back(
        ranked("B" + std::to_string(i), "Bulk", 'C', static_cast<float>(i % 5) - 2.0f, 'N'));
    s.ranked.push_back(s.table.stocks.size() - 1);
  }
  s.groups[0] = ChangeAverage{3, 8990, 2996.6667f};
  s.groups[2] = ChangeAverage{20, 0, 0};
  std::string svg = chartSvg(s.table, s.ranked, s.groups, 19980325, 19970317);

  EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
  EXPECT_NE(svg.find("target date 19980325, reference trading day 19970317"), std::string::npos);
  EXPECT_TRUE(isPlainUtf8WithEntities(svg));
  for (const char* part : {"<script", "href", "url(", "@import", "<image", "<foreignObject"}) {
    EXPECT_EQ(svg.find(part), std::string::npos) << part;
  }
  EXPECT_NE(svg.find("<title>A&amp;&lt;b&gt;&quot;: +10.00%</title>"), std::string::npos);
  const std::string low = "<title>L\xc3\xa9&#xFFFD;&#xFFFD;: -20.00% (beyond the axis)</title>";
  EXPECT_NE(svg.find(low), std::string::npos);
  EXPECT_NE(svg.find("<title>FAR: +9000.00% (beyond the axis)</title></path>"), std::string::npos);
  // One tooltip per stock and one per group average line; the marked stock alone in the group
  // of the marked colour, and its code as a label.
  EXPECT_EQ(countOf(svg, "<title>"), s.ranked.size() + 2);
  std::size_t marked = svg.find("<g fill=\"#D55E00\">\n<path");
  ASSERT_NE(marked, std::string::npos);
  EXPECT_EQ(svg.find("</g>", marked), svg.find(low, marked) + low.size() + 8);
  // Beyond the axis, its label carries its change.
  EXPECT_EQ(countOf(svg, "\">L\xc3\xa9&#xFFFD;&#xFFFD; -20.00%</text>"), 1u);
  // A band for A, C, the lower-case letter's and the empty one's shared "no group".
  EXPECT_EQ(countOf(svg, "font-weight=\"bold\">A</text>"), 1u);
  EXPECT_EQ(countOf(svg, "font-weight=\"bold\">C</text>"), 1u);
  EXPECT_EQ(countOf(svg, "font-weight=\"bold\">no group</text>"), 1u);
  EXPECT_EQ(countOf(svg, "font-weight=\"bold\">B</text>"), 0u);
  EXPECT_NE(svg.find(">2 stocks</text>"), std::string::npos);
  EXPECT_NE(svg.find(">20 stocks</text>"), std::string::npos);
}

// The numbers that follow each `before` in `svg`, in order.
std::vector<double> numbersAfter(const std::string& svg, const std::string& before) {
  std::vector<double> numbers;
  for (std::size_t at = svg.find(before); at != std::string::npos; at = svg.find(before, at + 1)) {
    numbers.push_back(std::strtod(svg.c_str() + at + before.size(), nullptr));
  }
  return numbers;
}

// Where the chart draws: every stock on the axis, one beyond it at the axis's end, a stock at an
// end of the axis as a dot or square, and the page tall enough for the lower tick labels and the
// caption. The coordinates are those of today's layout: hollow dots ("<circle cx="), filled
// squares ("<path d=\"MX,YhS...") and triangles ("<path d=\"MX,Yl-7...", an average's with 8)
// of the stocks, the legend's first; the grid lines ("<line x1="), texts ("<text ... y=").
TEST(ChartFile, EveryMarkIsOnTheAxisAndThePageHoldsEveryText) {
  std::vector<StockRow> bulk;
  for (int i = -10; i <= 10; ++i)
    bulk.push_back(ranked("B" + std::to_string(i), "x", 'A', static_cast<float>(i), 'N'));
  std::vector<StockRow> farOut = bulk;
  farOut.push_back(ranked("UP", "x", 'A', 4900, 'N'));
  farOut.push_back(ranked("DOWN", "x", 'A', -99, 'J'));
  const struct {
    const char* what;
    std::vector<StockRow> rows;
    std::size_t beyond;  // the stocks drawn as triangles beyond the axis
  } cases[] = {
      {"the bulk", bulk, 0},
      {"two far beyond the bulk", farOut, 2},
      {"all falls, one stock at each end of the axis",
       {ranked("A", "x", 'A', -30, 'N'), ranked("B", "x", 'A', -20, 'N'),
        ranked("C", "x", 'B', -25, 'J'), ranked("D", "x", 'B', 0, 'J')},
       0},
  };
  for (const auto& c : cases) {
    Screened s = screened(c.rows);
    std::string svg = chartSvg(s.table, s.ranked, s.groups, 19980325, 19970317);
    std::vector<double> grid = numbersAfter(svg, "<line x1=\"");
    ASSERT_GE(grid.size(), 2u) << c.what;
    auto [left, right] = std::minmax_element(grid.begin(), grid.end());
    std::vector<double> marks = numbersAfter(svg, "<circle cx=\"");
    ASSERT_FALSE(marks.empty()) << c.what;
    marks.erase(marks.begin());  // the legend's dot
    std::vector<double> triangles;
    bool legendSquare = true;
    unsigned legendTriangles = 2;
    static const std::regex path("<path d=\"M([0-9.]+),[0-9.]+([hl])(-?[0-9.]+)");
    for (std::sregex_iterator p(svg.begin(), svg.end(), path), end; p != end; ++p) {
      double x = std::stod((*p)[1]), step = std::stod((*p)[3]);
      if ((*p)[2] == "h") {  // a square from its left edge
        if (!std::exchange(legendSquare, false)) marks.push_back(x + step / 2);
      } else if (std::abs(step) == 7 && legendTriangles > 0) {
        --legendTriangles;
      } else if (std::abs(step) == 7) {
        triangles.push_back(x);
      }
    }
    EXPECT_EQ(triangles.size(), c.beyond) << c.what;
    EXPECT_EQ(marks.size() + triangles.size(), c.rows.size()) << c.what;
    for (double x : marks) {
      EXPECT_GE(x, *left) << c.what;
      EXPECT_LE(x, *right) << c.what;
    }
    for (double x : triangles) {  // at an end of the axis, a little beyond it
      EXPECT_TRUE(std::abs(x - *left) <= 3 || std::abs(x - *right) <= 3) << c.what << " " << x;
    }
    // The page: every text's baseline with room for its descenders.
    std::vector<double> height =
        numbersAfter(svg.substr(0, svg.find('>', svg.find("<svg "))), " height=\"");
    ASSERT_EQ(height.size(), 1u) << c.what;
    std::vector<double> texts = numbersAfter(svg, "\" y=\"");
    ASSERT_FALSE(texts.empty());
    double lowest = *std::max_element(texts.begin(), texts.end());
    EXPECT_LE(lowest + 4, height[0]) << c.what;
    EXPECT_NE(svg.find(">change in percent</text>"), std::string::npos) << c.what;
  }
}

// The tick values: each multiple of the step on the axis, in whole percent or the step's
// decimals, "+" before a positive one and none before 0, at its grid line; the same in the row
// above the bands and the one below them.
TEST(ChartFile, TheTickValuesAreTheStepsMultiplesWithTheirSign) {
  const struct {
    const char* what;
    std::vector<float> changes;
    std::vector<std::string> ticks;
  } cases[] = {
      {"no stock", {}, {"0%", "+0.2%", "+0.4%", "+0.6%", "+0.8%", "+1%"}},
      {"equal stocks", {3, 3, 3}, {"0%", "+0.5%", "+1%", "+1.5%", "+2%", "+2.5%", "+3%"}},
      {"all falls", {-30, -20, -25}, {"-30%", "-25%", "-20%", "-15%", "-10%", "-5%", "0%"}},
      {"no tick at -100, no multiple of 200",
       {-99, 0, 500, 1000, 1500},
       {"0%", "+200%", "+400%", "+600%", "+800%", "+1000%", "+1200%", "+1400%", "+1600%"}},
      {"a tick at -100", {-400, -100, 0}, {"-100%", "-80%", "-60%", "-40%", "-20%", "0%"}},
  };
  static const std::regex tick("<text x=\"([0-9.]+)\" y=\"([0-9.]+)\">([-+0-9.]+%)</text>");
  for (const auto& c : cases) {
    std::vector<StockRow> rows;
    for (float change : c.changes) rows.push_back(ranked("S", "x", 'A', change, 'N'));
    Screened s = screened(rows);
    std::string svg = chartSvg(s.table, s.ranked, s.groups, 19980325, 19970317);
    std::map<std::string, std::vector<std::string>> byRow;  // y: the values from left to right
    std::vector<double> xs;
    for (std::sregex_iterator t(svg.begin(), svg.end(), tick), end; t != end; ++t) {
      byRow[(*t)[2]].push_back((*t)[3]);
      xs.push_back(std::stod((*t)[1]));
    }
    ASSERT_EQ(byRow.size(), 2u) << c.what;
    for (const auto& [y, values] : byRow) EXPECT_EQ(values, c.ticks) << c.what << " at y " << y;
    // The grid lines open the axis's group, after the legend.
    std::size_t axis = svg.find("<g font-size=\"11\" text-anchor=\"middle\">");
    ASSERT_NE(axis, std::string::npos) << c.what;
    std::vector<double> grid = numbersAfter(svg.substr(axis), "<line x1=\"");
    grid.resize(std::min(grid.size(), c.ticks.size()));
    xs.resize(std::min(xs.size(), c.ticks.size()));
    EXPECT_EQ(xs, grid) << c.what;
  }
}

// A code that is valid UTF-8 shows as UTF-8, in its tooltip and its label; one with any other
// byte shows each byte as Latin-1; XML's forbidden characters never get through.
TEST(ChartFile, ShowsUtf8TextsAsUtf8AndOthersAsLatin1) {
  const struct {
    std::string code, shown;
  } cases[] = {
      {"\xc3\x89LAN", "\xc3\x89LAN"},                                    // ÉLAN in UTF-8
      {"\xc9LAN", "\xc3\x89LAN"},                                        // ÉLAN in Latin-1
      {"\xe2\x82\xac\xf0\x9f\x93\x88", "\xe2\x82\xac\xf0\x9f\x93\x88"},  // three and four bytes
      {"\xc3\x89\xe9", "\xc3\x83\xc2\x89\xc3\xa9"},  // one stray byte: all Latin-1
      {"\xc0\xaf", "\xc3\x80\xc2\xaf"},              // overlong
      {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"},  // a surrogate
      {"\xef\xbf\xbeX&", "&#xFFFD;X&amp;"},          // U+FFFE
      {"\xef\xbf\xbf", "&#xFFFD;"},                  // U+FFFF
      // U+FFFD, U+FFFF, U+1FFFF and U+10FFFF: only U+FFFF is no XML character
      {"\xef\xbf\xbd\xef\xbf\xbf\xf0\x9f\xbf\xbf\xf4\x8f\xbf\xbf",
       "\xef\xbf\xbd&#xFFFD;\xf0\x9f\xbf\xbf\xf4\x8f\xbf\xbf"},
      {"\xee\x80\x80\xed\x9f\xbf", "\xee\x80\x80\xed\x9f\xbf"},  // U+E000 and U+D7FF
      {"\xc3\x89\x01", "\xc3\x89&#xFFFD;"},
      {"\t\n\r\x7f", "&#xFFFD;&#xFFFD;&#xFFFD;\x7f"},            // control bytes, DEL kept
      {"\xef\xbf\xbf\xff", "\xc3\xaf\xc2\xbf\xc2\xbf\xc3\xbf"},  // U+FFFF's bytes, not UTF-8
  };
  for (const auto& c : cases) {
    Screened s = screened({ranked(c.code, "Name", 'A', 5, 'J')});
    std::string svg = chartSvg(s.table, s.ranked, s.groups, 19980325, 19970317);
    EXPECT_NE(svg.find("<title>" + c.shown + ": +5.00%</title>"), std::string::npos) << c.shown;
    EXPECT_NE(svg.find("\">" + c.shown + "</text>"), std::string::npos) << c.shown;  // its label
    EXPECT_TRUE(holdsOnlyXmlCharacters(svg)) << c.shown;
  }
}

TEST(ChartFile, AnEmptyRankingGivesTheFrameWithoutBands) {
  Screened s = screened({});
  std::string svg = chartSvg(s.table, s.ranked, s.groups, 19980325, 19970317);
  EXPECT_TRUE(isPlainUtf8WithEntities(svg));
  EXPECT_NE(svg.find(">0 ranked stocks, "), std::string::npos);
  EXPECT_EQ(countOf(svg, "<circle"), 1u);  // the legend's dot only
  EXPECT_EQ(countOf(svg, "<title>"), 0u);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

// One group of eight on the axis from -10 to +20 percent (x 150 to 960), its average of +1000
// percent beyond it: the first row's mark at the top of the band's dot area (y 144 to 180, below
// the label rows and the room of their lines' slanted pieces).
TEST(ChartFile, MarkedStocksAreFilledSquaresOthersHollowDotsAndAFarAverageStandsAtTheEnd) {
  Screened s = screened({
      ranked("LOW", "x", 'A', -10, 'J'),
      ranked("ZERO", "x", 'A', 0, 'N'),
      ranked("P5", "x", 'A', 5, 'N'),
      ranked("P10", "x", 'A', 10, 'N'),
      ranked("P15", "x", 'A', 15, 'N'),
      ranked("P20", "x", 'A', 20, 'N'),
      ranked("M5", "x", 'A', -5, 'J'),
      ranked("FAR", "x", 'A', 7950, 'N'),
  });
  s.groups[0] = ChangeAverage{8, 8000, 1000};
  std::string svg = chartSvg(s.table, s.ranked, s.groups, 19980325, 19970317);
  EXPECT_NE(svg.find("<g fill=\"#D55E00\">\n"
                     "<path d=\"M147,144h6v6h-6z\"><title>LOW: -10.00%</title></path>\n"),
            std::string::npos);
  EXPECT_NE(svg.find("<g fill=\"#fff\" stroke=\"#0072B2\" stroke-width=\"1.3\">\n<circle"),
            std::string::npos);
  EXPECT_NE(svg.find("<circle cx=\"420\" cy=\"166\" r=\"3\"><title>ZERO: 0.00%</title>"),
            std::string::npos);
  EXPECT_NE(svg.find("<title>FAR: +7950.00% (beyond the axis)</title></path>"), std::string::npos);
  EXPECT_NE(svg.find("<line x1=\"960.0\" y1=\"142.0\" x2=\"960.0\" y2=\"182.0\" stroke=\"#000\" "
                     "stroke-width=\"2\"><title>A average: +1000.00% (beyond the axis)</title>"),
            std::string::npos);
  EXPECT_NE(svg.find("<path d=\"M970.0,162.0l-8,-6v12z\"/>"), std::string::npos);
  EXPECT_NE(svg.find("text-anchor=\"end\">average +1000.00%</text>"), std::string::npos);
  // The tick values above and below the one band, the worst marked code first with a line to
  // its stock, and the count at the band's side.
  EXPECT_EQ(countOf(svg, ">+5%</text>"), 2u);
  EXPECT_LT(svg.find("\">LOW</text>"), svg.find("\">M5</text>"));
  EXPECT_NE(svg.find(" 150.0,143.0 150.0,144.0\"/>"), std::string::npos);  // LOW's line
  EXPECT_NE(svg.find(">2 marked, all labelled</text>"), std::string::npos);
  EXPECT_EQ(svg.find("ranking class"), std::string::npos);
}

// A label's line as the file draws it: its points, in tenths of a pixel.
using Polyline = std::vector<std::pair<long, long>>;

std::vector<Polyline> labelLines(const std::string& svg) {
  std::vector<Polyline> lines;
  const std::string open = "<polyline points=\"";
  for (std::size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1)) {
    Polyline line;
    const char* p = svg.c_str() + at + open.size();
    while (*p != '"') {
      char* end = nullptr;
      double x = std::strtod(p, &end);
      double y = std::strtod(end + 1, &end);
      line.emplace_back(std::lround(x * 10), std::lround(y * 10));
      p = *end == ' ' ? end + 1 : end;
    }
    lines.push_back(line);
  }
  return lines;
}

// True when the pieces a-b and c-d have a point in common other than an end they share.
bool piecesMeet(std::pair<long, long> a, std::pair<long, long> b, std::pair<long, long> c,
                std::pair<long, long> d) {
  auto side = [](std::pair<long, long> o, std::pair<long, long> p, std::pair<long, long> q) {
    long long v = static_cast<long long>(p.first - o.first) * (q.second - o.second) -
                  static_cast<long long>(p.second - o.second) * (q.first - o.first);
    return (v > 0) - (v < 0);
  };
  auto within = [](std::pair<long, long> p, std::pair<long, long> q, std::pair<long, long> r) {
    return std::min(p.first, q.first) <= r.first && r.first <= std::max(p.first, q.first) &&
           std::min(p.second, q.second) <= r.second && r.second <= std::max(p.second, q.second);
  };
  int s1 = side(a, b, c), s2 = side(a, b, d), s3 = side(c, d, a), s4 = side(c, d, b);
  if (s1 * s2 < 0 && s3 * s4 < 0) return true;
  auto shared = [&](std::pair<long, long> p) { return (p == a || p == b) && (p == c || p == d); };
  return (s1 == 0 && within(a, b, c) && !shared(c)) || (s2 == 0 && within(a, b, d) && !shared(d)) ||
         (s3 == 0 && within(c, d, a) && !shared(a)) || (s4 == 0 && within(c, d, b) && !shared(b));
}

// The number of pairs of label lines that cross: two lines that meet anywhere but at an end
// they share, except their last pieces, straight down to stocks, which overlap at one change.
std::size_t crossings(const std::vector<Polyline>& lines) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
      bool meet = false;
      for (std::size_t p = 1; p < lines[i].size(); ++p) {
        for (std::size_t q = 1; q < lines[j].size(); ++q) {
          if (p + 1 == lines[i].size() && q + 1 == lines[j].size()) continue;
          meet = meet || piecesMeet(lines[i][p - 1], lines[i][p], lines[j][q - 1], lines[j][q]);
        }
      }
      count += meet;
    }
  }
  return count;
}

TEST(ChartFile, LabelsTheWorstMarkedCodesAndSaysHowMany) {
  std::vector<StockRow> rows;
  for (int i = 0; i < 5; ++i) rows.push_back(ranked("SAME" + std::to_string(i), "x", 'A', -1, 'J'));
  rows.push_back(ranked("UP", "x", 'A', 50, 'N'));
  for (int i = 0; i < 200; ++i) {
    // In no order of their changes: K27 the worst, K0 the best.
    float change = -0.01f * static_cast<float>((i * 37) % 200);
    rows.push_back(ranked("K" + std::to_string(i), "x", 'B', change, 'J'));
  }
  rows.back().rankClass = 'B';
  Screened s = screened(rows);
  std::string svg = chartSvg(s.table, s.ranked, s.groups, 19980325, 19970317);
  // Five codes at one place all stand beside it; of two hundred, the worst until no place is
  // left, and the best of them as the band's best. A stock beyond the axis is labelled with its
  // change.
  EXPECT_EQ(countOf(svg, "\">SAME"), 5u);
  EXPECT_EQ(countOf(svg, "\">UP +50.00%</text>"), 1u);
  EXPECT_NE(svg.find(">5 marked, all labelled</text>"), std::string::npos);
  std::size_t labelled = countOf(svg, "\">K");
  EXPECT_GT(labelled, 5u);
  EXPECT_LT(labelled, 200u);
  EXPECT_NE(svg.find(">200 marked, " + std::to_string(labelled) + " labelled</text>"),
            std::string::npos);
  EXPECT_EQ(countOf(svg, "\">K27</text>"), 1u);
  EXPECT_EQ(countOf(svg, "\">K0</text>"), 1u);
  std::vector<Polyline> lines = labelLines(svg);
  EXPECT_EQ(lines.size(), labelled + 6);
  EXPECT_EQ(crossings(lines), 0u);
  EXPECT_NE(svg.find("The chart ignores the ranking class"), std::string::npos);
}

// Which stocks a band labels: those beyond the axis with their change, its worst marked ones
// and its five best, each label in the colour of its stock's mark.
TEST(ChartFile, LabelsTheStocksBeyondTheAxisTheWorstMarkedAndTheBest) {
  std::vector<StockRow> bulk;
  for (int i = -10; i <= 10; ++i)
    bulk.push_back(ranked("B" + std::to_string(i), "x", 'A', static_cast<float>(i), 'N'));
  std::vector<StockRow> beyond = bulk;
  beyond.push_back(ranked("FAR", "x", 'A', 4900, 'N'));
  beyond.push_back(ranked("DOWN", "x", 'A', -99, 'J'));
  std::vector<StockRow> twelve;
  for (int i = 1; i <= 12; ++i)
    twelve.push_back(ranked("G" + std::to_string(i), "x", 'A', static_cast<float>(i), 'N'));
  twelve.push_back(ranked("LOW", "x", 'A', -5, 'J'));
  const struct {
    const char* what;
    std::vector<StockRow> rows;
    std::vector<std::string> labelled, unlabelled;  // the texts of labels
  } cases[] = {
      {"beyond both ends, with their changes",
       beyond,
       {"FAR +4900.00%", "DOWN -99.00%", "B10", "B9", "B8", "B7", "B6"},
       {"FAR", "DOWN", "B5", "B-10"}},
      {"the five best, not the sixth; the worst marked",
       twelve,
       {"G12", "G11", "G10", "G9", "G8", "LOW"},
       {"G7", "G1"}},
  };
  for (const auto& c : cases) {
    Screened s = screened(c.rows);
    std::string svg = chartSvg(s.table, s.ranked, s.groups, 19980325, 19970317);
    for (const std::string& text : c.labelled) {
      EXPECT_EQ(countOf(svg, "\">" + text + "</text>"), 1u) << c.what << ": " << text;
    }
    for (const std::string& text : c.unlabelled) {
      EXPECT_EQ(countOf(svg, "\">" + text + "</text>"), 0u) << c.what << ": " << text;
    }
    EXPECT_EQ(labelLines(svg).size(), c.labelled.size()) << c.what;
  }
  // A marked stock's label in the marked colour made darker, another's in the unmarked one's.
  Screened s = screened(twelve);
  std::string svg = chartSvg(s.table, s.ranked, s.groups, 19980325, 19970317);
  std::size_t marked = svg.rfind("fill=\"#8F3F00\"", svg.find("\">LOW</text>"));
  std::size_t other = svg.rfind("fill=\"#00476F\"", svg.find("\">G12</text>"));
  ASSERT_NE(marked, std::string::npos);
  ASSERT_NE(other, std::string::npos);
  EXPECT_EQ(svg.find("</g>", marked), svg.find("</g>", svg.find("\">LOW</text>")));
  EXPECT_EQ(svg.find("</g>", other), svg.find("</g>", svg.find("\">G12</text>")));
}

// Over many random bands, of few stocks and of many, bunched and spread, no two label lines
// cross.
TEST(ChartFile, LabelLinesNeverCrossOverManyRandomCharts) {
  std::mt19937 random(20240607);
  std::size_t labels = 0;
  for (int chart = 0; chart < 150; ++chart) {
    std::vector<StockRow> rows;
    int count = 1 + static_cast<int>(random() % (chart % 10 == 0 ? 3000 : 300));
    int groups = 1 + static_cast<int>(random() % 3);
    double spread = 1 + static_cast<double>(random() % 200);
    std::normal_distribution<double> change(0, spread);
    for (int i = 0; i < count; ++i) {
      double value = random() % 40 == 0 ? change(random) * 50 : change(random);
      if (random() % 7 == 0) value = std::round(value);  // stocks at one change
      rows.push_back(ranked("S" + std::to_string(random() % 100000), "x",
                            static_cast<char>('A' + random() % groups), static_cast<float>(value),
                            random() % 2 == 0 ? 'J' : 'N'));
    }
    Screened s = screened(rows);
    std::string svg = chartSvg(s.table, s.ranked, s.groups, 19980325, 19970317);
    std::vector<Polyline> lines = labelLines(svg);
    labels += lines.size();
    ASSERT_EQ(crossings(lines), 0u) << "chart " << chart << " of " << count << " stocks";
  }
  EXPECT_GT(labels, 1500u);
}

// A band of many stocks shows its quartiles as a box across its dots, its median dashed, the
// three in its tooltip; a change that is not a number counts in none of them. One stock fewer
// and the band has no box. Of 500 changes 0 to 499 on the axis 0 to +500 (x 150 to 960) the
// quartiles are the 125th, 250th and 375th from 0.
TEST(ChartFile, ABandOfManyStocksShowsItsQuartilesAsABox) {
  for (bool enough : {true, false}) {
    std::vector<StockRow> rows;
    for (int i = enough ? 0 : 2; i < 500; ++i) {  // with the one below, 501 stocks or 499
      rows.push_back(ranked("S" + std::to_string(i), "x", 0, static_cast<float>((i * 7) % 500),
                            i % 3 == 0 ? 'J' : 'N'));
    }
    rows.push_back(ranked("NAN", "x", 0, std::nanf(""), 'N'));
    Screened s = screened(rows);
    std::string svg = chartSvg(s.table, s.ranked, s.groups, 19980325, 19970317);
    const std::string box =
        "<title>no group quartiles: +125.00%, median +250.00%, +375.00%</title>\n"
        "<rect x=\"352.5\" y=\"";
    EXPECT_EQ(countOf(svg, box), enough ? 1u : 0u) << enough;
    EXPECT_EQ(countOf(svg, "quartiles: "), enough ? 1u : 0u) << enough;
    if (!enough) continue;
    std::vector<double> width = numbersAfter(svg.substr(svg.find(box)), "\" width=\"");
    ASSERT_FALSE(width.empty());
    EXPECT_DOUBLE_EQ(width[0], 405);
    EXPECT_NE(svg.find("<line x1=\"555.0\" y1=\"", svg.find(box)), std::string::npos);
  }
}

TEST(ChartFile, StaysWellUnderFiveMegabytesAtTwentyThousandStocks) {
  std::vector<StockRow> rows;
  for (int i = 0; i < 20000; ++i) {
    rows.push_back(ranked("F" + std::to_string(i), "Fonds with a long nam",
                          static_cast<char>('A' + i % 27), static_cast<float>(i % 301) - 150.5f,
                          i % 2 == 0 ? 'J' : 'N'));
  }
  Screened s = screened(rows);
  for (auto& stats : s.groups) stats = ChangeAverage{740, 0, -0.5f};
  std::string svg = chartSvg(s.table, s.ranked, s.groups, 19980325, 19970317);
  EXPECT_LT(svg.size(), 3u * 1024 * 1024);
  // A tooltip per stock, per group average and per band's box of its quartiles.
  EXPECT_EQ(countOf(svg, "<title>"), 20000u + 26 + 27);
}

}  // namespace
}  // namespace stockscreen
