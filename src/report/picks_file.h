// The picks file of a range of days, FIRST-LAST-picks.csv: one row per day that wrote its report
// and ranked stock, in ranking order, with how the stock did at each horizon; the cells as the
// CSV file's, CR LF line ends. Written to a new file as the days' horizons are followed, named
// once whole: a file never named is removed.
#pragma once

#include <cstddef>
#include <string>

#include "eval/followup.h"
#include "eval/horizons.h"
#include "platform/platform.h"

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
  PicksFile() = default;
  ~PicksFile();
  PicksFile(const PicksFile&) = delete;
  PicksFile& operator=(const PicksFile&) = delete;

  // Creates the new file in the folder of `path` with its header line; a failure shows at the
  // naming. Throws std::bad_alloc.
  void start(const std::string& path, const Horizons& horizons);

  // Appends the pick's row, written to the file in large pieces. Throws std::bad_alloc.
  void take(const Pick& pick) override;

  // Writes the rest, flushes the file, deletes an older entry of `name` (also when the new file
  // cannot be named, as it would not agree with the reports) and names the new one; false when
  // any step failed, and then nothing of the new file is left.
  bool finish(const std::string& name);

  // The new file removed, as when no day wrote its report.
  void discard();

 private:
  void writeOut();

  platform::NewFile file_;
  bool created_ = false;
  bool failed_ = false;
  std::string text_;  // rows not written yet
};

namespace detail {

// For the tests only: the row of a pick, with its CR LF.
void appendPickRow(std::string& out, const Pick& pick);

}  // namespace detail

}  // namespace stockscreen
