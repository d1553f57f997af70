// What became of every stock row of a run, kept for the files that show every stock beside the
// report: ranked or the reason it was not, the reference price as matched, and the groups'
// averages the marks come from.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "eval/performance.h"
#include "eval/stock_table.h"

namespace stockscreen {

enum class StockStatus : unsigned char { ranked, noReferenceQuote, noTargetQuote, cannotBeRanked };

struct StockOutcomes {
  bool kept = false;                         // false: nothing is noted
  std::vector<StockStatus> status;           // by stock row
  std::vector<std::string> referencePrices;  // by stock row, as matched, before any was dropped
  GroupTable groups{};
};

// Starts keeping the outcomes of the table's stock rows, every one ranked until noted otherwise.
void startOutcomes(StockOutcomes& outcomes, const StockTable& table);

// Notes the reason of the stock rows that a phase left out of the ranking.
void noteSkipped(StockOutcomes& outcomes, const std::vector<std::size_t>& skipped,
                 StockStatus status);

// Keeps the reference prices as the reference matching gave them, before a later phase drops
// those of the stocks it leaves out.
void keepReferencePrices(StockOutcomes& outcomes, const StockTable& table);

// The group of a stock row, when it is in one whose average is defined; else none.
const GroupStatistics* groupOf(const StockOutcomes& outcomes, const StockRow& row);

// A stock's status as the files name it: "ranked", "no reference quote", "no target quote" or
// "cannot be ranked".
std::string_view statusText(StockStatus status);

// A stock field's text up to its first zero byte, which ends it as it ends the report's "%s".
inline std::string_view fieldText(const std::string& field) { return field.c_str(); }

}  // namespace stockscreen
