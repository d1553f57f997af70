// The chart's and the CSV file's texts are made on the pool's threads from the copied rows.
#include "report/extra_files.h"

#include "report/chart_file.h"
#include "report/csv_file.h"

namespace stockscreen {

// Makes the chart and the CSV text from copies, so that the run can go on changing its own table
// and ranked order while the pool's threads read. The stock rows are copied once for both files,
// and each file gets its own copy of the ranked order when it is prepared; both are then launched.
// The groups are not copied but reached by reference.
void copyRows(ExtraFiles& files, const StockTable& table) { files.rows.stocks = table.stocks; }

void prepareChart(ExtraFiles& files, const std::string& path,
                  const std::vector<std::size_t>& ranked, const GroupTable& groups,
                  std::uint32_t targetDate, std::uint32_t referenceDay) {
  files.chartRows = ranked;
  const StockTable& table = files.rows;
  const std::vector<std::size_t>& rows = files.chartRows;
  // The lambda holds references to members of `files` and to `groups`, so both must stay in place
  // until the text is made.
  files.chart.prepare(path, [&table, &rows, &groups, targetDate, referenceDay] {
    return chartSvg(table, rows, groups, targetDate, referenceDay);
  });
}

void prepareCsv(ExtraFiles& files, const std::string& path, const std::vector<std::size_t>& ranked,
                const GroupTable& groups, std::uint32_t targetDate, std::uint32_t referenceDay) {
  files.csvRows = ranked;
  const StockTable& table = files.rows;
  const std::vector<std::size_t>& rows = files.csvRows;
  files.csv.prepare(path, [&table, &rows, &groups, targetDate, referenceDay] {
    return csvText(table, rows, groups, targetDate, referenceDay);
  });
}

void releaseRows(ExtraFiles& files) {
  // Swapping with an empty vector gives the memory back, which clear() would not.
  std::vector<StockRow>().swap(files.rows.stocks);
  std::vector<std::size_t>().swap(files.chartRows);
  std::vector<std::size_t>().swap(files.csvRows);
}

void launchExtraFiles(ExtraFiles& files) {
  files.chart.launch();
  files.csv.launch();
}

void removeOlderFiles(ExtraFiles& files) {
  files.csv.removeOlder();
  files.chart.removeOlder();
}

}  // namespace stockscreen
