// The files beside the report that the options ask for, each made and written on a thread of
// its own while the report is: the chart, which draws each group's stocks in list order, from
// before the ranked rows are sorted, and the CSV file once they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "eval/stock_table.h"
#include "report/file_ahead.h"
#include "report/stock_outcomes.h"

namespace stockscreen {

// The chart's rows are declared first, so that they go after the chart, whose thread reads them.
struct ExtraFiles {
  std::vector<std::size_t> chartRows;
  FileAhead chart;
  FileAhead csv;
};

// Starts the chart "<report>.svg" of the ranked rows, copied as they are now.
void startChart(ExtraFiles& files, const std::string& reportName, const StockTable& table,
                const std::vector<std::size_t>& ranked, const StockOutcomes& outcomes,
                std::uint32_t targetDate, std::uint32_t referenceDay);

// Starts the CSV file "<report>.csv" of the ranked rows in their final order; `ranked` must not
// change until the file is named or gone.
void startCsv(ExtraFiles& files, const std::string& reportName, const StockTable& table,
              const std::vector<std::size_t>& ranked, const StockOutcomes& outcomes);

}  // namespace stockscreen
