// The follow-up file of a range of days, FIRST-LAST.csv: one row per day that wrote its report,
// with its ranked stocks' average changes, marked and not, how those stocks did up to the last
// such day, the index over the same trading days, and the same at each horizon; RFC 4180 with
// CR LF line ends, as the CSV file is.
#pragma once

#include <string>
#include <vector>

#include "eval/followup.h"
#include "threads/pool.h"

namespace stockscreen {

// The header line of the follow-up file, without its line end: these columns, then those of
// each horizon N, kHorizonColumns with "dN_" before each.
inline constexpr const char* kFollowupHeader =
    "target_date,reference_trading_day,ranked,marked,marked_change_percent,"
    "unmarked_change_percent,followup_date,marked_followed,marked_followup_percent,"
    "unmarked_followed,unmarked_followup_percent,followup_trading_days,index_followup_percent";
inline constexpr const char* kHorizonColumns[] = {"marked_followed",   "marked_percent",
                                                  "unmarked_followed", "unmarked_percent",
                                                  "index_percent",     "spread_percent"};

// The lines of the file, the days shared among up to kFollowupThreads threads of `pool`, the
// calling thread's included: each line takes a pass over a day's ranked stocks.
inline constexpr unsigned kFollowupThreads = 8;
std::vector<FollowupLine> followupLines(ReadingPool& pool, const Followup& followup);

// The whole text of the file: the header, then a row per line, every row ending in CR LF. The
// dates as "%08u", the counts in decimal, an average or a change as the shortest decimal that
// reads back as the same float, and empty when its count is 0 or it has none; a horizon past the
// quote files empty throughout.
std::string followupText(const Horizons& horizons, const std::vector<FollowupLine>& lines);

}  // namespace stockscreen
