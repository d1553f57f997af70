// The follow-up file's text: its header, then a row per line with the dates in eight digits,
// the counts in decimal and each average as the shortest decimal that reads back as its float,
// empty when nothing was averaged; CR LF after every row.
#include "report/followup_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stockscreen {
namespace {

// An average of `count` changes that came to `average`.
ChangeAverage averageOf(std::size_t count, float average) {
  ChangeAverage result;
  result.count = count;
  result.average = average;
  result.sum = average * static_cast<float>(count);
  return result;
}

// A line of the follow-up file's first columns, followed for `tradingDays` trading days.
FollowupLine lineOf(std::uint32_t date, std::uint32_t referenceDay, ChangeAverage marked,
                    ChangeAverage unmarked, std::uint32_t followupDate,
                    ChangeAverage markedFollowup, ChangeAverage unmarkedFollowup,
                    std::uint32_t tradingDays = 0) {
  FollowupLine line;
  line.date = date;
  line.referenceDay = referenceDay;
  line.markedChange = marked;
  line.unmarkedChange = unmarked;
  line.followupDate = followupDate;
  line.markedFollowup = markedFollowup;
  line.unmarkedFollowup = unmarkedFollowup;
  line.followupTradingDays = tradingDays;
  return line;
}

TEST(FollowupFile, EachLineIsARowOfItsDatesCountsAndShortestAverages) {
  const std::string header =
      "target_date,reference_trading_day,ranked,marked,marked_change_percent,"
      "unmarked_change_percent,followup_date,marked_followed,marked_followup_percent,"
      "unmarked_followed,unmarked_followup_percent,followup_trading_days,"
      "index_followup_percent\r\n";
  const struct {
    const char* what;
    FollowupLine line;
    std::string row;
  } cases[] = {
      {"every average defined",
       lineOf(19980325, 19970317, averageOf(2, 12.5f), averageOf(3, -0.1f), 19980331,
              averageOf(1, 3.25f), averageOf(3, 100.0f), 4),
       "19980325,19970317,5,2,12.5,-0.1,19980331,1,3.25,3,100,4,\r\n"},
      {"nothing marked, nothing followed",
       lineOf(19980325, 19970317, averageOf(0, 0), averageOf(4, 7.0f), 19980325, averageOf(0, 0),
              averageOf(0, 0)),
       "19980325,19970317,4,0,,7,19980325,0,,0,,0,\r\n"},
      {"nothing ranked",
       lineOf(20260105, 20250102, averageOf(0, 0), averageOf(0, 0), 20260107, averageOf(0, 0),
              averageOf(0, 0), 2),
       "20260105,20250102,0,0,,,20260107,0,,0,,2,\r\n"},
      {"dates of fewer digits, averages of no short form",
       lineOf(101, 99, averageOf(1, 1.0f / 3), averageOf(1, -2e-7f), 10000,
              averageOf(1, 16777216.0f), averageOf(12, 0.0f), 1),
       "00000101,00000099,2,1,0.33333334,-2e-07,00010000,1,16777216,12,0,1,\r\n"},
  };
  const Horizons none{{}, 0};
  for (const auto& c : cases) {
    EXPECT_EQ(followupText(none, {c.line}), header + c.row) << c.what;
  }
  EXPECT_EQ(followupText(none, {}), header);
  EXPECT_EQ(followupText(none, {cases[0].line, cases[1].line}),
            header + cases[0].row + cases[1].row);
}

}  // namespace
}  // namespace stockscreen
