// The chart of a range of days, FIRST-LAST.svg beside its follow-up file: over the days that
// wrote their reports, the average change of their marked and of their other ranked stocks,
// how the same stocks did after the day, and the index's change. Self-contained SVG, in the
// daily chart's colours and shapes, with dashes that tell its lines apart in grey too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "eval/followup.h"

namespace stockscreen {

// One day of the chart; a value that is missing leaves a gap in its line.
struct RangeChartDay {
  std::uint32_t date = 0;
  std::optional<float> marked;          // the day's average change of its ranked stocks marked "J"
  std::optional<float> others;          // and of its other ranked stocks
  std::optional<float> markedFollowup;  // how the same stocks did to the first horizon
  std::optional<float> othersFollowup;
  std::optional<float> index;  // the index's change over the same days
};

struct RangeChart {
  std::vector<RangeChartDay> days;
  std::string followupSpan;  // how far the follow-up reaches, as the legend says it
};

// The chart of the follow-up file's lines, each day followed to the first of `horizons` with the
// index over the same days; none where the quote files end before that horizon.
RangeChart rangeChartOf(const Horizons& horizons, const std::vector<FollowupLine>& lines);

// The name of the chart beside the follow-up file `followupName`: ".svg" for its ".csv".
std::string rangeChartName(const std::string& followupName);

// The whole SVG text of the chart.
std::string rangeChartSvg(const RangeChart& chart);

}  // namespace stockscreen
