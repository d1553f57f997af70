// The engine of the readings in segments: the lines of one open file read in segments, each
// with a reading of its own, on the calling thread and helpers of the pool, and their results
// in file order, and what came of such a reading. Only the quote file readings include it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "input/read_result.h"
#include "platform/compiler.h"
#include "platform/platform.h"
#include "text/line_reader.h"
#include "threads/pool.h"
#include "threads/segment_claims.h"

namespace stockscreen {

// What came of a reading in segments of an open file. `read` appends the results; `readAlone`
// appends nothing and leaves the file to the reading alone (it is no regular file, a segment
// could not be read on another thread, memory ran out on any thread, the index gave up, or the
// build has no fast paths); `readError` means that the calling thread could not read the file,
// as the reading alone would report. clang-format 14 cannot lay out an attribute between "enum
// class" and the name.
// clang-format off
enum class [[nodiscard]] SegmentedRead { read, readAlone, readError };
// clang-format on

// A segment is about `segmentBytes` long (tests choose small ones).
inline constexpr std::uint64_t kSegmentBytes = std::uint64_t{8} << 20;

namespace segmented {

// Reading in segments: the lines of a file from a line start on are read in segments of about
// S bytes, on up to kSegmentReaders threads at once (kIndexReaders for a whole file's index,
// which a range reads before its first day, with threads to spare, where memory is not
// limited). Segment k > 0 starts after the first LF at or after byte k * S - 1 from the start,
// and each segment ends where the next one starts or at the end of the file; since a line
// starts after every LF, the lines of each segment read as they do in the whole file. The calling
// thread takes part: a read error on it is reported as the reading alone would report it, while
// anything else that fails, on any thread (memory running out included), only leaves the file to
// the reading alone.
inline constexpr unsigned kSegmentReaders = 4;
inline constexpr unsigned kIndexReaders = 8;
inline constexpr std::size_t kMaxSegments = 4096;  // the last one reads on to the end of the file
static_assert(kSegmentReaders <= SegmentClaims::kMostStripes &&
                  kIndexReaders <= SegmentClaims::kMostStripes,
              "each reader of a file starts on a run of segments of its own");

enum class SegmentEnd { read, notOpened, readError };

// Reads the lines of the open file `file` from the line start `from` on in segments, with
// `read(reader, result, first)` for each (`first` for the one at `from`; a ReadResult), on up to
// `readers` threads, and appends the results in file order.
template <typename Result, typename Read>
SegmentedRead readInSegments(ReadingPool& pool, platform::Handle file, std::uint64_t from,
                             std::uint64_t segmentBytes, Read read, std::vector<Result>& results,
                             unsigned readers = kSegmentReaders) {
  // Only a regular file is read by position: a pipe's bytes go to one reading.
  if (!kFastPaths || segmentBytes == 0 || !platform::regularFileSizeOf(file)) {
    return SegmentedRead::readAlone;
  }
  // Each thread reads its segments in rising offsets (see SegmentClaims).
  platform::adviseSequentialReading(file);
  // A file that fits one segment is read here alone.
  LineReader reader;
  std::uint64_t next;
  bool more;
  reader.openShared(file);
  if (!reader.findLineStartAfter(from + segmentBytes - 1, next, more)) {
    return SegmentedRead::readError;
  }
  if (!more) {
    Result result;
    reader.openShared(file);
    if (!reader.seek(from)) return SegmentedRead::readAlone;
    if (read(reader, result, true) != ReadResult::done) return SegmentedRead::readError;
    results.push_back(std::move(result));
    return SegmentedRead::read;
  }

  // Enough segments for the file's size when it was opened, two more, and at most kMaxSegments;
  // the last one reads on to the end of the file, wherever that is by then.
  const std::size_t segments = static_cast<std::size_t>(std::min<std::uint64_t>(
      kMaxSegments, platform::regularFileSizeOf(file).value_or(0) / segmentBytes + 2));
  std::vector<std::unique_ptr<Result>> slots(segments);
  SegmentClaims claims(segments, readers);
  SegmentEnd callerEnd = SegmentEnd::read;  // of the calling thread's segments
  auto readSegment = [&](LineReader& segment, std::size_t k) {
    std::uint64_t begin = from, stop = 0;
    bool found = true, bounded = false;
    if (k > 0) {
      // A segment but the last looks for its first line start within its own bytes only: one
      // in which no line starts holds no line of its own (a long line that spans it belongs to
      // a segment before), and looking on would read that line again for every segment it
      // spans.
      std::uint64_t end = from + (k + 1) * segmentBytes - 1;
      segment.openShared(file);
      if (k + 1 < segments) segment.limitTo(end);
      if (!segment.findLineStartAfter(from + k * segmentBytes - 1, begin, found)) {
        return SegmentEnd::readError;
      }
      if (!found && (k + 1 == segments || begin < end)) {
        claims.endAt(k);  // the end of the file
        return SegmentEnd::read;
      }
      if (!found) {  // no line starts here: the segment reads no line
        bounded = true;
        stop = begin;
      }
    }
    if (k + 1 < segments && !bounded) {
      segment.openShared(file);
      if (!segment.findLineStartAfter(from + (k + 1) * segmentBytes - 1, stop, bounded)) {
        return SegmentEnd::readError;
      }
      if (!bounded) claims.endAt(k + 1);
    }
    segment.openShared(file);
    if (!segment.seek(begin)) return SegmentEnd::notOpened;
    if (bounded) segment.limitTo(stop);
    auto result = std::make_unique<Result>();
    if (read(segment, *result, k == 0) != ReadResult::done) return SegmentEnd::readError;
    slots[k] = std::move(result);
    return SegmentEnd::read;
  };
  // Each thread reads its segments with one reader, whose buffer it keeps. Whatever fails, on
  // any thread, stops the claims.
  auto work = [&](LineReader* given) {
    try {
      LineReader own;
      LineReader& segment = given != nullptr ? *given : own;
      std::size_t stripe = claims.firstStripe();
      for (std::size_t k; claims.claim(stripe, k);) {
        SegmentEnd ended = readSegment(segment, k);
        if (ended == SegmentEnd::read) continue;
        if (given != nullptr) callerEnd = ended;
        claims.fail();
      }
    } catch (...) {
      claims.fail();
    }
  };
  auto helper = [&] { work(nullptr); };
  pool.runOnThreads(readers - 1, helper, [&] { work(&reader); });
  if (callerEnd == SegmentEnd::readError) return SegmentedRead::readError;
  if (claims.failed()) return SegmentedRead::readAlone;
  for (std::size_t k = 0; k < claims.end(); ++k) results.push_back(std::move(*slots[k]));
  return SegmentedRead::read;
}

}  // namespace segmented

}  // namespace stockscreen
