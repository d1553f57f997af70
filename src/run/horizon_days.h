// After the days of a range, what the follow-up's horizons take of the quote files besides the
// days that wrote their reports: the trading days after the range's last day, in the quote file
// of its year and, where the horizons reach past that file's last one, in the next year's file
// when it is there; the quotes of each horizon's day that no day kept was; and the index's value
// on every trading day. A quote file missing or unreadable there holds no trading day.
#pragma once

#include "eval/followup.h"
#include "input/quote_file_indexes.h"
#include "threads/pool.h"

namespace stockscreen {

// Memory that runs out gives the follow-up up, whose files then fail with their messages.
void followHorizonsPastTheDays(Followup& followup, QuoteFileIndexes& indexes, ReadingPool& pool);

}  // namespace stockscreen
