// What the build and the compiler decide, in one place: whether the fast paths of the readings
// are built, whether the price arithmetic runs in software, whether a double division rounds
// once, and the attributes that only some compilers know (printf formats, the thread-safety
// analysis). Nothing else of the program tests a build option or spells a compiler attribute;
// what the processor and the compiler offer (SSE2 or NEON, 128-bit integers, the prefetch
// built-in, glibc) is tested only beside its use in platform/ (scan_kernels.h, wide_math.h,
// prefetch.h, posix.cc), and the kernels scan_kernels.h found (STOCKSCREEN_KERNELS_SSE2 or
// _NEON) choose the date scan of input/date_skip.h.
#pragma once

#include <cfloat>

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

// The price arithmetic in the software extended type (eval/extended.h): the build passes
// STOCKSCREEN_SOFTWARE_EXTENDED as 1 or 0; without it, wherever long double lacks the 80-bit
// extended format.
#ifdef STOCKSCREEN_SOFTWARE_EXTENDED
inline constexpr bool kSoftwareExtended = STOCKSCREEN_SOFTWARE_EXTENDED != 0;
#else
inline constexpr bool kSoftwareExtended = !(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384);
#endif

// Whether a division of two doubles is rounded once, to a double: not where the floating-point
// unit computes in a wider format (the x87's).
inline constexpr bool kDoubleDivisionRoundsOnce = FLT_EVAL_METHOD == 0;

}  // namespace stockscreen

// Marks a function whose argument number `formatAt` (counted from 1, `this` included) is a
// printf format for the arguments from number `firstAt` on, so that the compiler checks them.
#if defined(__GNUC__) || defined(__clang__)
#define STOCKSCREEN_PRINTF_FORMAT(formatAt, firstAt) \
  __attribute__((format(printf, formatAt, firstAt)))
#else
#define STOCKSCREEN_PRINTF_FORMAT(formatAt, firstAt)
#endif

// Clang's thread-safety analysis (-Wthread-safety): a type that is a lock, a member that only
// the holder of a lock may touch, a function that the holder of a lock must call, and a
// function that takes or gives back a lock. Other compilers check nothing.
#if defined(__clang__)
#define STOCKSCREEN_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define STOCKSCREEN_THREAD_ATTRIBUTE(x)
#endif
#define CAPABILITY(name) STOCKSCREEN_THREAD_ATTRIBUTE(capability(name))
#define SCOPED_CAPABILITY STOCKSCREEN_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(lock) STOCKSCREEN_THREAD_ATTRIBUTE(guarded_by(lock))
#define REQUIRES(...) STOCKSCREEN_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) STOCKSCREEN_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) STOCKSCREEN_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) STOCKSCREEN_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
