#include "report/extra_files.h"

#include "report/chart_file.h"
#include "report/csv_file.h"

namespace stockscreen {

void startChart(ExtraFiles& files, const std::string& reportName, const StockTable& table,
                const std::vector<std::size_t>& ranked, const StockOutcomes& outcomes,
                std::uint32_t targetDate, std::uint32_t referenceDay) {
  files.chartRows = ranked;
  const std::vector<std::size_t>& rows = files.chartRows;
  files.chart.start(reportName + ".svg", [&table, &rows, &outcomes, targetDate, referenceDay] {
    return chartSvg(table, rows, outcomes, targetDate, referenceDay);
  });
}

void startCsv(ExtraFiles& files, const std::string& reportName, const StockTable& table,
              const std::vector<std::size_t>& ranked, const StockOutcomes& outcomes) {
  files.csv.start(reportName + ".csv",
                  [&table, &ranked, &outcomes] { return csvText(table, ranked, outcomes); });
}

}  // namespace stockscreen
