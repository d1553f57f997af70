/*
 * Keeps a record beside a run's stock table whose vectors share the table's row numbers, so one
 * index finds a stock in each. startOutcomes sets the flag without which the noting functions do
 * nothing, and sizes the statuses that noteSkipped overwrites.
 */
#include "report/stock_outcomes.h"

namespace stockscreen {

void startOutcomes(StockOutcomes& outcomes, const StockTable& table) {
  outcomes.kept = true;
  outcomes.status.assign(table.stocks.size(), StockStatus::ranked);
}

void noteSkipped(StockOutcomes& outcomes, const std::vector<std::size_t>& skipped,
                 StockStatus status) {
  // Until startOutcomes has run, the status vector is empty and the writes below would be out of
  // range.
  if (!outcomes.kept) return;
  for (std::size_t i : skipped) outcomes.status[i] = status;
}

void keepReferencePrices(StockOutcomes& outcomes, const StockTable& table) {
  if (!outcomes.kept) return;
  outcomes.referencePrices.clear();
  outcomes.referencePrices.reserve(table.stocks.size());
  for (const StockRow& row : table.stocks) outcomes.referencePrices.push_back(row.referencePrice);
}

const GroupStatistics* groupOf(const StockOutcomes& outcomes, const StockRow& row) {
  int group = groupIndex(row.groupLetter);
  // Tested before the cast, which would turn a negative index into a huge one.
  if (group < 0) return nullptr;
  const GroupStatistics& stats = outcomes.groups[static_cast<std::size_t>(group)];
  return stats.count > 0 ? &stats : nullptr;
}

std::string_view statusText(StockStatus status) {
  switch (status) {
    case StockStatus::ranked:
      return "ranked";
    case StockStatus::noReferenceQuote:
      return "no reference quote";
    case StockStatus::noTargetQuote:
      return "no target quote";
    case StockStatus::cannotBeRanked:
      return "cannot be ranked";
  }
  return "";
}

}  // namespace stockscreen
