// What the build and the compiler decide, in one place: whether the fast paths of the readings
// are built, and the attributes that only some compilers know. Nothing else of the program
// tests a build option or spells a compiler attribute.
#pragma once

namespace stockscreen {

// The fast paths of the readings (the inline line scan, lines in batches, the date filter, the
// date run scan that passes over whole stretches of lines, the reading of a day's quotes from
// where a search left off, readings in segments and ahead on other threads) change no result;
// a build without them is the plain reading that benchmarks and tests compare against.
#ifdef STOCKSCREEN_PLAIN_READING
inline constexpr bool kFastPaths = false;
#else
inline constexpr bool kFastPaths = true;
#endif

}  // namespace stockscreen

// Marks a function whose argument number `formatAt` (counted from 1, `this` included) is a
// printf format for the arguments from number `firstAt` on, so that the compiler checks them.
#if defined(__GNUC__) || defined(__clang__)
#define STOCKSCREEN_PRINTF_FORMAT(formatAt, firstAt) \
  __attribute__((format(printf, formatAt, firstAt)))
#else
#define STOCKSCREEN_PRINTF_FORMAT(formatAt, firstAt)
#endif
