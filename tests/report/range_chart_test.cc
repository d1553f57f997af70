// The range's chart: its days taken from the follow-up file's lines, its name, and its text for
// a small range, where every line, gap and mark stands where it is computed by hand.
#include "report/range_chart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stockscreen {
namespace {

ChangeAverage averageOf(std::size_t count, float average) {
  ChangeAverage a;
  a.count = count;
  a.average = average;
  return a;
}

// A line of the follow-up file whose first horizon, a trading day after it (0 where the quote
// files end first), follows its stocks to `markedFollowup` and `othersFollowup`, the index to
// `index`. The follow-up to the range's last day is not the chart's.
FollowupLine lineOf(std::uint32_t date, ChangeAverage marked, ChangeAverage others,
                    std::uint32_t horizonDate, ChangeAverage markedFollowup,
                    ChangeAverage othersFollowup, std::optional<float> index = std::nullopt) {
  FollowupLine line;
  line.date = date;
  line.referenceDay = date - 10000;
  line.markedChange = marked;
  line.unmarkedChange = others;
  line.followupDate = 20260306;
  line.markedFollowup = averageOf(9, 99);
  line.unmarkedFollowup = averageOf(9, 99);
  line.horizonCount = 2;
  line.horizons[0].date = horizonDate;
  line.horizons[0].marked = markedFollowup;
  line.horizons[0].unmarked = othersFollowup;
  line.horizons[0].indexChange = index;
  line.horizons[1].date = 20260306;
  line.horizons[1].marked = averageOf(9, 98);
  line.horizons[1].unmarked = averageOf(9, 98);
  return line;
}

// Each line's day: its averages where they have stocks, followed to its first horizon with the
// index over the same days, and nothing followed where the quote files end before the horizon.
TEST(RangeChart, TakesEachDayOfTheFollowupFile) {
  const std::vector<FollowupLine> lines = {
      lineOf(20260302, averageOf(3, -5), averageOf(2, 7.5f), 20260303, averageOf(3, 1),
             averageOf(2, -1), 0.5f),
      lineOf(20260303, averageOf(0, 0), averageOf(4, 2), 20260304, averageOf(0, 0),
             averageOf(4, 0.25f)),
      lineOf(20260304, averageOf(1, -2), averageOf(0, 0), 0, averageOf(0, 0), averageOf(0, 0)),
  };
  Horizons horizons;
  horizons.days = {1, 3};
  horizons.count = 2;
  RangeChart chart = rangeChartOf(horizons, lines);
  ASSERT_EQ(chart.days.size(), 3u);
  EXPECT_EQ(chart.followupSpan, "over 1 trading day");
  horizons.days[0] = 5;
  EXPECT_EQ(rangeChartOf(horizons, lines).followupSpan, "over 5 trading days");
  const struct {
    std::uint32_t date;
    std::optional<float> marked, others, markedFollowup, othersFollowup, index;
  } expected[] = {
      {20260302, -5.0f, 7.5f, 1.0f, -1.0f, 0.5f},
      {20260303, std::nullopt, 2.0f, std::nullopt, 0.25f, std::nullopt},
      {20260304, -2.0f, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (std::size_t k = 0; k < 3; ++k) {
    const RangeChartDay& day = chart.days[k];
    EXPECT_EQ(day.date, expected[k].date);
    EXPECT_EQ(day.marked, expected[k].marked) << k;
    EXPECT_EQ(day.others, expected[k].others) << k;
    EXPECT_EQ(day.markedFollowup, expected[k].markedFollowup) << k;
    EXPECT_EQ(day.othersFollowup, expected[k].othersFollowup) << k;
    EXPECT_EQ(day.index, expected[k].index) << k;
  }
  EXPECT_EQ(rangeChartName("20260302-20260304.csv"), "20260302-20260304.svg");
}

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// Three days on the axis from -10 to +10 percent (y 450 to 130, 16 a percent), at x 226.7,
// 520.0 and 813.3; the marked stocks' average missing on the second day, the index on the
// first.
TEST(RangeChart, DrawsEachLineThroughItsDaysWithAGapWhereOneHasNone) {
  RangeChart chart;
  chart.followupSpan = "over 5 trading days";
  chart.days = {
      {20261230, -10.0f, 10.0f, 1.0f, -1.0f, std::nullopt},
      {20261231, std::nullopt, 5.0f, 2.0f, 0.0f, 2.5f},
      {20270104, -5.0f, 0.0f, std::nullopt, 0.5f, -2.5f},
  };
  std::string svg = rangeChartSvg(chart);
  EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
  EXPECT_NE(svg.find("Changes over the range: 20261230 to 20270104, 3 days with their reports"),
            std::string::npos);
  EXPECT_NE(svg.find("and how the same stocks did over 5 trading days, dashed"), std::string::npos);
  // The lines, in their colours, widths and dashes: the marked stocks' broken by its gap.
  const char* paths[] = {
      "<path d=\"M226.7,450.0M813.3,370.0\" fill=\"none\" stroke=\"#D55E00\" "
      "stroke-width=\"2.2\" stroke-linejoin=\"round\"/>",
      "<path d=\"M226.7,130.0L520.0,210.0L813.3,290.0\" fill=\"none\" stroke=\"#0072B2\" "
      "stroke-width=\"1.4\" stroke-linejoin=\"round\"/>",
      "<path d=\"M226.7,274.0L520.0,258.0\" fill=\"none\" stroke=\"#D55E00\" "
      "stroke-width=\"2.2\" stroke-dasharray=\"8,4\" stroke-linejoin=\"round\"/>",
      "<path d=\"M226.7,306.0L520.0,290.0L813.3,282.0\" fill=\"none\" stroke=\"#0072B2\" "
      "stroke-width=\"1.4\" stroke-dasharray=\"3,3\" stroke-linejoin=\"round\"/>",
      "<path d=\"M520.0,250.0L813.3,330.0\" fill=\"none\" stroke=\"#000\" stroke-width=\"1.2\" "
      "stroke-dasharray=\"9,3,2,3\" stroke-linejoin=\"round\"/>",
  };
  for (const char* path : paths) EXPECT_EQ(countOf(svg, path), 1u) << path;
  // A mark on each day that has the value, filled squares for the marked stocks, hollow dots
  // for the others, diamonds for the index, each with its tooltip.
  EXPECT_NE(svg.find("<path d=\"M223.7,447.0h6v6h-6z\"><title>20261230 marked: -10.00%</title>"),
            std::string::npos);
  EXPECT_NE(svg.find("<circle cx=\"520.0\" cy=\"290.0\" r=\"3\"><title>20261231 not marked, "
                     "followed: 0.00%</title></circle>"),
            std::string::npos);
  EXPECT_NE(svg.find("<path d=\"M813.3,326.0l4,4l-4,4l-4,-4z\"><title>20270104 index: "
                     "-2.50%</title>"),
            std::string::npos);
  EXPECT_EQ(countOf(svg, "<title>2026"), 8u);
  EXPECT_EQ(countOf(svg, "<title>2027"), 4u);
  // Under the axis each day's date; the percent axis's values at the left.
  for (const char* date : {">2026-12-30</text>", ">2026-12-31</text>", ">2027-01-04</text>"}) {
    EXPECT_EQ(countOf(svg, date), 1u) << date;
  }
  for (const char* tick :
       {">-10%</text>", ">-5%</text>", ">0%</text>", ">+5%</text>", ">+10%</text>"}) {
    EXPECT_EQ(countOf(svg, tick), 1u) << tick;
  }
  EXPECT_NE(svg.find(">the index, over the same days</text>"), std::string::npos);
}

// A long range shows the first day of each month under the axis, and marks every k-th day so
// that its lines stay readable; a range without the index says so.
TEST(RangeChart, ALongRangeShowsItsMonthsAndThinsItsMarks) {
  RangeChart chart;
  chart.followupSpan = "over 1 trading day";
  std::uint32_t dates[] = {20260105, 20260202, 20260302};
  for (std::uint32_t month : dates) {
    for (std::uint32_t day = 0; day < 20; ++day) {
      chart.days.push_back({month + day, -1.0f, 1.0f, std::nullopt, std::nullopt, std::nullopt});
    }
  }
  std::string svg = rangeChartSvg(chart);
  for (const char* month : {">2026-01</text>", ">2026-02</text>", ">2026-03</text>"}) {
    EXPECT_EQ(countOf(svg, month), 1u) << month;
  }
  EXPECT_EQ(countOf(svg, ">2026-01-05</text>"), 0u);
  // 60 days, a mark every second one, on both lines.
  EXPECT_EQ(countOf(svg, " marked: -1.00%</title>"), 30u);
  EXPECT_EQ(countOf(svg, " not marked: +1.00%</title>"), 30u);
  EXPECT_NE(svg.find(">the index: no value on these days</text>"), std::string::npos);
  EXPECT_EQ(svg.find("stroke-dasharray=\"8,4\" stroke-linejoin"), std::string::npos);
}

}  // namespace
}  // namespace stockscreen
