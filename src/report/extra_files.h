// The files beside the report that the options ask for, each made on a thread of the run's pool
// while the report is written, and written once the report is on disk: the chart, which draws
// each group's stocks in list order, from before the ranked rows are sorted, and the CSV file
// once they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "eval/performance.h"
#include "eval/stock_table.h"
#include "report/file_ahead.h"
#include "threads/pool.h"

namespace stockscreen {

// What the threads read is a copy of the stock rows and of the ranked order, never the stock
// table itself; it is declared first, so that it goes after the files whose threads read it.
struct ExtraFiles {
  explicit ExtraFiles(ReadingPool& pool) : chart(pool), csv(pool) {}

  StockTable rows;
  std::vector<std::size_t> chartRows;
  std::vector<std::size_t> csvRows;
  FileAhead chart;
  FileAhead csv;
};

// Copies the stock rows of `table` for the threads, once every row is computed.
void copyRows(ExtraFiles& files, const StockTable& table);

// Prepares the chart `path` of the ranked rows, as they are now.
void prepareChart(ExtraFiles& files, const std::string& path,
                  const std::vector<std::size_t>& ranked, const GroupTable& groups,
                  std::uint32_t targetDate, std::uint32_t referenceDay);

// Prepares the CSV file `path` of the ranked rows in their final order.
void prepareCsv(ExtraFiles& files, const std::string& path, const std::vector<std::size_t>& ranked,
                const GroupTable& groups, std::uint32_t targetDate, std::uint32_t referenceDay);

// Lets go of the copied rows, once both texts are made.
void releaseRows(ExtraFiles& files);

// Starts the prepared files on threads of the pool, once the run's thread has allocated all it
// needs until the report is written.
void launchExtraFiles(ExtraFiles& files);

// Deletes the older files of the prepared files' names, before the older report is deleted.
void removeOlderFiles(ExtraFiles& files);

}  // namespace stockscreen
