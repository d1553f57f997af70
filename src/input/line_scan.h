// The one line-scanning loop of the quote file readings: the lines in batches, the stretches
// that the date prefilter rules out passed over, every other line judged by the reading. The
// searches, the index of trading days and the reading of a day's quotes differ only in what
// they judge.
#pragma once

#include <cstddef>
#include <string_view>

#include "input/date_skip.h"
#include "input/read_result.h"
#include "text/line_reader.h"

namespace stockscreen {

// Reads the lines from the reader's position on, where a line starts that is not the header.
// Each line that `scan.linesToJudge()` (a DateRunRange, asked before each batch) does not rule
// out goes to `scan.judge(reader, line)`, which returns false to end the reading there.
// cannotRead when the file cannot be read that far.
template <typename Scan>
ReadResult scanLines(LineReader& reader, Scan& scan) {
  LinePasser passer(reader);
  std::string_view batch[kBatchLines];
  std::size_t count;
  ReadStatus status;
  while ((status = reader.nextLines(batch, passer.passOver(scan.linesToJudge()), count)) ==
         ReadStatus::line) {
    for (std::size_t i = 0; i < count; ++i) {
      if (!scan.judge(reader, batch[i])) return ReadResult::done;
    }
  }
  return readResultOf(status != ReadStatus::error);
}

// Reads the header, then the lines after it with `readFrom()`, a reading that returns a
// ReadResult; a file without lines has none.
template <typename ReadFrom>
ReadResult readAfterHeader(LineReader& reader, ReadFrom readFrom) {
  std::string_view header;
  ReadStatus status = reader.next(header);
  if (status == ReadStatus::end) return ReadResult::done;
  return status == ReadStatus::line ? readFrom() : ReadResult::cannotRead;
}

// The same with `scan` over the lines after the header.
template <typename Scan>
ReadResult scanLinesAfterHeader(LineReader& reader, Scan& scan) {
  return readAfterHeader(reader, [&] { return scanLines(reader, scan); });
}

}  // namespace stockscreen
