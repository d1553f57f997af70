// An exchange large enough for the readings ahead and in segments on further threads: quote
// files of a whole year of trading days of some 14 MB each, for the runs short of resources
// and the runs whose quote files are replaced while they read them; or of a few days of many
// stocks, for the ranges short of memory.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "e2e/exchange.h"

namespace stockscreen::testing {

// The target date of a run on the large exchange: the last trading day of 1998.PRN.
inline const std::string kLargeTarget = "19981230";

// The trading days of a year: the 1st to the 30th of each month, February to the 28th.
inline std::vector<std::string> tradingDaysOf(const std::string& year) {
  std::vector<std::string> days;
  for (int month = 1; month <= 12; ++month) {
    for (int day = 1; day <= (month == 2 ? 28 : 30); ++day) {
      char text[16];
      std::snprintf(text, sizeof text, "%s%02d%02d", year.c_str(), month, day);
      days.push_back(text);
    }
  }
  return days;
}

// A quote file of `stocks` stocks S0, S1, ... on each of `days`, each day's index line first.
// A second version of it has other prices, in shorter lines, so that the lines of a day start
// earlier in it than in the first.
inline std::string quoteFileOfDays(const std::vector<std::string>& days, int stocks,
                                   bool secondVersion = false) {
  std::string file = kHeader;
  int day = 0;
  for (const std::string& date : days) {
    file += indexLine(date);
    for (int i = 0; i < stocks; ++i) {
      std::string price = secondVersion ? std::to_string(10 + (7 * i + day) % 17)
                                        : std::to_string(10 + (i + day) % 13) + ".50";
      file += quoteLine("S" + std::to_string(i), date, price);
    }
    ++day;
  }
  return file;
}

// The quote file of `stocks` stocks on every trading day of `year`.
inline std::string largeQuoteFile(const std::string& year, int stocks, bool secondVersion = false) {
  return quoteFileOfDays(tradingDaysOf(year), stocks, secondVersion);
}

// The stock list of the stocks S0, S1, ... in two groups.
inline std::string largeStockList(int stocks) {
  std::string list;
  for (int i = 0; i < stocks; ++i) {
    list += listLine("S" + std::to_string(i), "Stock " + std::to_string(i), 'A', i % 2 ? 'B' : 'C');
  }
  return list;
}

}  // namespace stockscreen::testing
