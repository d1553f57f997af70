// What the build and the compiler decide for the whole program: whether the fast paths of the
// readings are built, and the attributes that only some compilers know (printf formats, the
// thread-safety analysis). The only other tests of the build are each in the one home of what
// they choose: the byte kernels (scan_kernels.h), 128-bit arithmetic (wide_math.h), the
// prefetch hint (prefetch.h), the C library (posix.cc) and the extended precision
// (eval/extended.h).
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
