// The date prefilter of the readings: which stretches of lines cannot hold a date a reading
// looks for, found by the date run scan over their bytes without splitting them into lines,
// and the passing over of those stretches. The scan's rules are written here once, over the
// byte kernels of the platform (digit and minus sign masks), with a scalar twin.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "input/quote_line.h"
#include "platform/compiler.h"
#include "platform/scan_kernels.h"
#include "text/line_reader.h"

namespace stockscreen {

namespace dateskip {

// The date run scan: the first place in a stretch of whole lines where a line may hold a date
// of interest, found without splitting the stretch into lines. A date field converts to a
// number of eight digits or more only through a digit run of eight or more or through a minus
// sign (the conversion wraps around). The scan stops at every minus sign, at every run of nine
// or more and at each run of eight whose value lies in the range sought, so the lines before
// its stop hold no date in that range, whatever their shape.

// True when `word`, eight bytes read big-endian, lies in [lo, hi]. No word of digits lies in
// [0, 0], which is the range of none.
inline bool isWordInRange(std::uint64_t word, std::uint64_t lo, std::uint64_t hi) {
  return word - lo <= hi - lo;
}

namespace scalar {

// firstDateRunOfInterest from byte `start` on; a digit run that begins before `start` has been
// judged already and is passed over.
inline std::size_t firstDateRunFrom(const char* p, std::size_t n, std::size_t start,
                                    std::uint64_t lo, std::uint64_t hi) {
  std::size_t i = start;
  if (i > 0) {
    while (i < n && kernels::scalar::isDigitByte(p[i - 1]) && kernels::scalar::isDigitByte(p[i]))
      ++i;
  }
  while (i < n) {
    if (p[i] == '-') return i;
    if (!kernels::scalar::isDigitByte(p[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < n && kernels::scalar::isDigitByte(p[end])) ++end;
    if (end - i > 8 || (end - i == 8 && isWordInRange(kernels::loadBigEndian64(p + i), lo, hi)))
      return i;
    i = end;
  }
  return n;
}

inline std::size_t firstDateRunOfInterest(const char* p, std::size_t n, std::uint64_t lo,
                                          std::uint64_t hi) {
  return firstDateRunFrom(p, n, 0, lo, hi);
}

}  // namespace scalar

namespace masks {

// The date run scan over the digit and minus masks of 64 bytes at a time (of the vector
// kernels, or of the scalar ones for a test), with the scalar scan for the last bytes. Each
// 64 bytes judge the runs that start in their first 56, whose first nine bytes they hold; the
// next 64 start there.
template <std::uint64_t (*digitMaskOf)(const char*), std::uint64_t (*minusMaskOf)(const char*),
          bool (*hasMinusOf)(const char*)>
std::size_t firstDateRunOfInterest(const char* p, std::size_t n, std::uint64_t lo,
                                   std::uint64_t hi) {
  constexpr std::size_t kStep = 56;
  constexpr std::uint64_t kOwn = (std::uint64_t{1} << kStep) - 1;
  std::size_t i = 0;
  std::uint64_t before = 0;  // bit 0: the byte before the 64 is a digit
  for (; i + 64 <= n; i += kStep) {
    std::uint64_t digits = digitMaskOf(p + i);
    // Bit j of run8 is set when the eight bytes from j on are digits; of run9, nine.
    std::uint64_t run2 = digits & digits >> 1;
    std::uint64_t run4 = run2 & run2 >> 2;
    std::uint64_t run8 = run4 & run4 >> 4;
    std::uint64_t run9 = run8 & digits >> 8;
    std::uint64_t starts = digits & ~(digits << 1 | before) & kOwn;
    std::uint64_t longs = starts & run9;
    std::uint64_t eights = starts & run8 & ~run9;
    before = digits >> (kStep - 1) & 1;
    // The first two runs of eight are tested without a branch; with none, the loads stay in
    // the 64 bytes.
    auto inRange = [&](std::uint64_t runs) {  // of the first of `runs`, 0 without any
      std::uint64_t word = kernels::loadBigEndian64(p + i + std::countr_zero(runs | ~kOwn));
      return static_cast<unsigned>(isWordInRange(word, lo, hi)) & static_cast<unsigned>(runs != 0);
    };
    std::uint64_t second = eights & (eights - 1);
    if ((longs | (second & (second - 1))) == 0 && (inRange(eights) | inRange(second)) == 0 &&
        !hasMinusOf(p + i)) {
      continue;
    }
    std::uint64_t stops = longs | (minusMaskOf(p + i) & kOwn);
    if (stops != 0) eights &= (stops & (~stops + 1)) - 1;  // those before the first stop
    for (; eights != 0; eights &= eights - 1) {
      std::size_t at = i + static_cast<std::size_t>(std::countr_zero(eights));
      if (isWordInRange(kernels::loadBigEndian64(p + at), lo, hi)) return at;
    }
    if (stops != 0) return i + static_cast<std::size_t>(std::countr_zero(stops));
  }
  return scalar::firstDateRunFrom(p, n, i, lo, hi);
}

}  // namespace masks

// The offset of the first byte of p[0, n) at which a line of whole lines may hold a date of
// interest: a '-', the first digit of a run of nine or more digits, or the first digit of a
// run of exactly eight digits whose eight bytes read big-endian lie in [lo, hi]; n when there
// is none. Runs are maximal; the bytes before p and from p + n on count as no digits.
inline std::size_t firstDateRunOfInterest(const char* p, std::size_t n, std::uint64_t lo,
                                          std::uint64_t hi) {
#if STOCKSCREEN_KERNELS_SSE2 || STOCKSCREEN_KERNELS_NEON
  return masks::firstDateRunOfInterest<kernels::vector::digitMask, kernels::vector::minusMask,
                                       kernels::vector::hasMinus>(p, n, lo, hi);
#else
  return scalar::firstDateRunOfInterest(p, n, lo, hi);
#endif
}

}  // namespace dateskip

// Lines read at once; after a date run scan, the lines read before the next one.
inline constexpr std::size_t kBatchLines = 64;
inline constexpr std::size_t kLinesPerScan = 8;

// How far back from a date run of interest its line's start is looked for.
inline constexpr std::size_t kLineStartLookBack = 1024;

// The dates that the date run scan stops at, as a range of its eight-digit words. Only dates
// of eight digits or more can be told apart from the other numbers of a line in that way.
struct DateRunRange {
  bool usable = false;
  std::uint64_t lo = 0;
  std::uint64_t hi = 0;
  bool stopsAtIndexLines = false;  // the scan also stops where an index line may start
};

// The lines dated `from` or later; above eight digits, the scan stops only at longer runs.
inline DateRunRange datesFrom(std::uint64_t from) {
  if (!kFastPaths || from < kLeastEightDigits) return {};
  if (from > kMostEightDigits) return {true, 0, 0};
  return {true, dateKeyOf(static_cast<std::uint32_t>(from)), dateKeyOf(kMostEightDigits)};
}

// The lines dated `date`.
inline DateRunRange datesOn(std::uint32_t date) {
  if (!kFastPaths || date < kLeastEightDigits) return {};
  if (date > kMostEightDigits) return {true, 0, 0};
  return {true, dateKeyOf(date), dateKeyOf(date)};
}

// The start of the line that holds byte `at` of whole lines, or 0 when it is not found near.
inline std::size_t startOfLineAt(std::string_view bytes, std::size_t at) {
  std::size_t stop = at > kLineStartLookBack ? at - kLineStartLookBack : 0;
  for (std::size_t i = at; i > stop; --i) {
    if (bytes[i - 1] == '\n') return i;
  }
  return 0;
}

// Passes over the lines ahead of a reader that hold no date of a range, found with the date
// run scan. The lines from the one where the scan stopped on are judged one by one, and the
// scan runs again once the reader is past that line.
class LinePasser {
 public:
  explicit LinePasser(LineReader& reader) : reader_(reader) {}

  // Passes over the lines before the next one that may hold a date of `range`, and returns how
  // many lines to read before the next call.
  std::size_t passOver(const DateRunRange& range) {
    if (!range.usable) return kBatchLines;
    if (reader_.offset() < scanAgainAt_) return kLinesPerScan;
    std::string_view ahead = reader_.bufferedBytes();
    std::size_t at =
        dateskip::firstDateRunOfInterest(ahead.data(), ahead.size(), range.lo, range.hi);
    if (range.stopsAtIndexLines) at = std::min(at, findIndexLineStart(ahead.substr(0, at)));
    // Where nothing stops the scan, the rest of the lines read so far are passed over.
    scanAgainAt_ = reader_.offsetOf(ahead.data() + at) + 1;
    if (std::size_t lines = startOfLineAt(ahead, at)) reader_.passOver(lines);
    return kLinesPerScan;
  }

 private:
  LineReader& reader_;
  std::uint64_t scanAgainAt_ = 0;  // the file offset the reader must pass for the next scan
};

}  // namespace stockscreen
