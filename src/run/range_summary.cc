// The summary's lines: one for the range, then one per day without a report, in day order.
#include "run/range_summary.h"

#include <cstring>
#include <string_view>

namespace stockscreen {

// The reserve fixes the capacity at no fewer than `days` entries, which is what lets add() be
// noexcept: its emplace_back never has to reallocate.
RangeSummary::RangeSummary(std::uint32_t from, std::uint32_t to, std::size_t days)
    : from_(from), to_(to), days_(days) {
  withoutReport_.reserve(days);
}

void RangeSummary::add(std::uint32_t date, const DayConsole& console) noexcept {
  if (console.reportWritten()) {
    ++reports_;
    return;
  }
  // Reached only if more days stop than were reserved for; the extra day is left out, since
  // growing the vector could throw.
  if (withoutReport_.size() == withoutReport_.capacity()) return;
  DayWithoutReport& day = withoutReport_.emplace_back();
  day.date = date;
  std::string_view line = console.stopLine();
  day.length = line.size();
  std::memcpy(day.stopLine, line.data(), line.size());
}

void RangeSummary::print(CrLfWriter& console) const {
  console.print("Range %08u to %08u: trading days %u, reports written %u\n", from_, to_,
                static_cast<unsigned>(days_), static_cast<unsigned>(reports_));
  for (const DayWithoutReport& day : withoutReport_) {
    console.print("No report for %08u: ", day.date);
    // The stored length bounds the line, not a terminating zero; writeLine() adds the CR LF, so
    // the text must hold no LF.
    console.writeLine(std::string_view(day.stopLine, day.length));
  }
}

}  // namespace stockscreen
