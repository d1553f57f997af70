// The stock list AANDELEN.LST: one stock a line in fixed columns, code (1-10), name (11-30),
// ranking class (46) and group letter (51). A line of 51 bytes or more, its LF counted, gives
// all four; one of 46 to 50 bytes has no group letter; a shorter line is ignored. Beside the
// loader, the stock list's reading object and its reading ahead, which make the run's rows of
// the entries on the thread that read them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "input/one_version.h"
#include "input/read_result.h"
#include "input/rows.h"
#include "platform/platform.h"
#include "text/line_reader.h"
#include "threads/pool.h"
#include "threads/read_ahead.h"

namespace stockscreen {

// Appends the entries of the whole file, columns taken exactly as they stand; cannotRead when
// the file cannot be read to its end.
ReadResult loadStockList(LineReader& reader, std::vector<ListedStock>& stocks);

// Removes trailing blanks (space and tab only) from the four fields of every entry.
void trimStockList(std::vector<ListedStock>& stocks);

// The size from which the stock list is read ahead on another thread: a smaller one is read
// sooner in its turn than a thread is started and joined.
inline constexpr std::uint64_t kStockListAhead = std::uint64_t{128} * 1024;

template <typename Rows>
class StockListFile;

// The reading ahead of a run's stock list into the run's `Rows`, which `makeRows(entries,
// rows)` makes of its entries.
template <typename Rows>
class StockListReadings {
 public:
  using MakeRows = void (*)(std::vector<ListedStock>&& listed, Rows& rows);

  StockListReadings(ReadingPool& pool, MakeRows makeRows) : ahead_(pool), makeRows_(makeRows) {}

  // The stock list `path` will be loaded: it is read ahead, unless it is already. Its entries
  // are reserved at once, since the memory that a vector outgrows on another thread is not used
  // again by this one; the rows are made there too, which spares the run's own thread that work
  // and the first use of their memory.
  void willLoad(const std::string& path) {
    ahead_.start(
        path,
        [makeRows = makeRows_](platform::Handle file, Rows& rows) {
          constexpr std::uint64_t kLeastEntryBytes = 46, kMostReserved = 65536;
          std::vector<ListedStock> listed;
          listed.reserve(static_cast<std::size_t>(
              std::min(platform::regularFileSizeOf(file).value_or(0) / kLeastEntryBytes + 1,
                       kMostReserved)));
          LineReader reader;
          reader.openShared(file);
          if (loadStockList(reader, listed) != ReadResult::done) return false;
          makeRows(std::move(listed), rows);
          return true;
        },
        kStockListAhead);
  }

 private:
  friend class StockListFile<Rows>;

  ReadAhead<Rows> ahead_;
  MakeRows makeRows_;
};

// The reading object of the stock list: it opens the file once and loads it, taking what was
// read ahead of this very version of the file.
template <typename Rows>
class StockListFile {
 public:
  explicit StockListFile(StockListReadings<Rows>& readings) : readings_(readings) {}

  // Opens the stock list `name`; cannotOpen when it cannot be opened.
  ReadResult open(const std::string& name) {
    name_ = name;
    return reader_.open(name.c_str()) ? ReadResult::done : ReadResult::cannotOpen;
  }

  // True when the open file is still `version`: the very file read before, as it was then.
  bool isVersion(const platform::FileVersion& version) const {
    return platform::sameVersion(platform::versionOf(reader_.handle()), version);
  }

  // The rows of the whole file, of one version of it (one_version.h).
  ReadResult load(Rows& rows) {
    if (readings_.ahead_.take(name_, reader_.handle(), rows)) return ReadResult::done;
    std::vector<ListedStock> listed;
    ReadResult read = readOneVersion(reader_, [&](const platform::FileVersion&) {
      listed.clear();
      return loadStockList(reader_, listed);
    });
    if (read != ReadResult::done) return ReadResult::cannotRead;
    reader_.close();
    readings_.makeRows_(std::move(listed), rows);
    return ReadResult::done;
  }

 private:
  StockListReadings<Rows>& readings_;
  std::string name_;
  LineReader reader_;
};

}  // namespace stockscreen
