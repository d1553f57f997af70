// The picks file of a range of days, FIRST-LAST-picks.csv: one row per day that wrote its report
// and ranked stock, in ranking order, with how the stock did at each horizon; the cells as the
// CSV file's, CR LF line ends. Written to a new file as the days' horizons are followed, each
// day's rows made on a thread of the range's pool meanwhile, and named once whole: a file never
// named is removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "eval/followup.h"
#include "eval/horizons.h"
#include "platform/platform.h"
#include "threads/pool.h"
#include "threads/task.h"

namespace stockscreen {

// The header line's columns, then those of each horizon N, kPickHorizonColumns with "dN_"
// before each.
inline constexpr const char* kPicksHeader =
    "target_date,code,name,class,group,mark,change_percent,group_average_percent";
inline constexpr const char* kPickHorizonColumns[] = {"date", "price", "change_percent"};

// The name of the picks file beside the follow-up file `followupName`, FIRST-LAST.csv, made in
// `name`, which needs no memory when it holds kPicksNameBytes.
inline constexpr std::size_t kPicksNameBytes = 32;
void picksFileName(const std::string& followupName, std::string& name);

class PicksFile final : public PickSink {
 public:
  explicit PicksFile(ReadingPool& pool) : pool_(pool), writer_(pool) {}
  ~PicksFile();
  PicksFile(const PicksFile&) = delete;
  PicksFile& operator=(const PicksFile&) = delete;

  // Creates the new file in the folder of `path` with its header line; a failure shows at the
  // naming. Throws std::bad_alloc.
  void start(const std::string& path, const Horizons& horizons);

  // Starts making the day's rows on a thread of the pool (here, without one), and while more
  // than kDaysInFlight wait, writes those of the earliest days made, in order, each on a thread
  // of the pool while the range goes on, flushed to disk every kFlushBytes. Throws
  // std::bad_alloc.
  void take(PickedDay&& day) override;

  // The range's days are done: the days still waiting for their horizons come at once, and
  // kDaysInFlightAtTheEnd of them are made side by side.
  void rangeDone() { daysInFlight_ = kDaysInFlightAtTheEnd; }

  // Writes the rest, flushes the file, deletes an older entry of `name` (also when the new file
  // cannot be named, as it would not agree with the reports) and names the new one; false when
  // any step failed, and then nothing of the new file is left.
  bool finish(const std::string& name);

  // The new file removed, as when no day wrote its report.
  void discard();

 private:
  static constexpr std::size_t kDaysInFlight = 2;
  static constexpr std::size_t kDaysInFlightAtTheEnd = 4;
  static constexpr std::uint64_t kFlushBytes = 64u << 20;

  // A day's rows, made on a thread of the pool; the task goes first, joined before the rest.
  struct DayRows {
    explicit DayRows(ReadingPool& pool) : task(pool) {}
    void make() noexcept;

    PickedDay day;
    std::shared_ptr<const std::string> cells;  // of the day's stock list, row after row
    std::shared_ptr<const std::vector<std::size_t>> cellStarts;
    std::string text;
    bool failed = false;  // memory ran out
    PoolTask task;
  };

  // The code, name, class and group cells of each row of `list`, made once a list.
  void makeCells(const std::shared_ptr<const ListTexts>& list);
  void writeEarliest();
  void write(const std::string& text) noexcept;
  void writeOnThread() noexcept;

  ReadingPool& pool_;
  platform::NewFile file_;
  bool created_ = false;
  bool failed_ = false;
  std::size_t daysInFlight_ = kDaysInFlight;
  std::size_t textBytes_ = 0;  // of the last day's rows written, which the next ones take
  std::deque<std::unique_ptr<DayRows>> inFlight_;
  // The texts of the days written, kept for the next days' rows: their memory is taken once.
  std::vector<std::string> spareTexts_;
  // The rows that writer_ writes, and what only it touches while it runs.
  std::unique_ptr<DayRows> writing_;
  bool writeFailed_ = false;
  std::uint64_t unflushed_ = 0;
  PoolTask writer_;
  std::shared_ptr<const ListTexts> cellsList_;
  std::shared_ptr<const std::string> cells_;
  std::shared_ptr<const std::vector<std::size_t>> cellStarts_;
};

// Appends the row of a pick, with its CR LF: the code, name, class and group cells as `cells`
// (made once for a stock by appendPickCells, the same on every day), or else made here.
void appendPickRow(std::string& out, const Pick& pick, std::string_view cells = {});
void appendPickCells(std::string& out, const Pick& pick);

}  // namespace stockscreen
