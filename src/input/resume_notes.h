// The resume notes of a search for a trading day: the first line of each date from some date on
// that the search has seen, so that the quotes of the day it finds are read from that day's
// first line rather than from the start of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "input/quote_line.h"
#include "platform/compiler.h"

namespace stockscreen {

// Dates whose first line a search for a trading day notes, at most; beyond, the quotes of the
// day are read from the start of the file.
constexpr std::size_t kMaxOpenDates = 64;

// The first line of each date from some date on that a search has seen, so that the quotes of
// the day it finds can be read from that day's first line. It gives up beyond kMaxOpenDates.
class ResumeNotes {
 public:
  // True when the line is a further one of the date noted last, which changes nothing unless
  // it may be an index line; `plain` is its dateKey, so field 1 is the line's first bytes.
  bool isFurtherLine(std::uint64_t plain, std::string_view line) const {
    return plain != 0 && plain == plainLatest_ && !mayBeIndexLine(line);
  }

  // Notes the line of `date` that starts at `offset`, unless that date has an earlier line;
  // `plain` is its dateKey.
  void note(std::uint32_t date, std::uint64_t offset, std::uint64_t plain) {
    plainLatest_ = plain;
    if (!open_ || find(date)) return;
    if (dates_.size() == kMaxOpenDates) {
      open_ = false;
      dates_.clear();
      return;
    }
    dates_.push_back(FirstLine{date, offset});
  }

  // Forgets the dates before `date`.
  void dropBefore(std::uint32_t date) {
    std::erase_if(dates_, [&](const FirstLine& line) { return line.date < date; });
    plainLatest_ = 0;
  }

  // Where the day's lines start, when known.
  std::optional<std::uint64_t> find(std::uint32_t date) const {
    for (const FirstLine& line : dates_) {
      if (line.date == date) return line.offset;
    }
    return std::nullopt;
  }

  bool open() const { return open_; }

 private:
  struct FirstLine {
    std::uint32_t date;
    std::uint64_t offset;
  };

  bool open_ = kFastPaths;
  std::vector<FirstLine> dates_;
  std::uint64_t plainLatest_ = 0;  // the plain date of the line noted last, or 0
};

}  // namespace stockscreen
