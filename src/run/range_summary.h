// What became of every day of a range, printed after its days' lines and its follow-up file's:
// the range asked for, the trading days found, the reports written, and each day without a
// report with the first line that stopped it, as its console noted them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "run/day_console.h"
#include "text/crlf_writer.h"

namespace stockscreen {

class RangeSummary {
 public:
  // The range from `from` to `to` as asked for (its last day found where none was given), of
  // `days` trading days. Makes room for each of them to stop, so that noting a day needs no
  // memory; may throw std::bad_alloc.
  RangeSummary(std::uint32_t from, std::uint32_t to, std::size_t days);

  // A day of the range, once its turn is done: what its console noted.
  void add(std::uint32_t date, const DayConsole& console) noexcept;

  void print(CrLfWriter& console) const;

 private:
  struct DayWithoutReport {
    std::uint32_t date = 0;
    std::size_t length = 0;
    char stopLine[kStopLineBytes] = {};
  };

  std::uint32_t from_;
  std::uint32_t to_;
  std::size_t days_;
  std::size_t reports_ = 0;
  std::vector<DayWithoutReport> withoutReport_;  // in day order
};

}  // namespace stockscreen
