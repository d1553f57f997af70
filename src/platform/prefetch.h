// A hint that memory is about to be read, for loops that visit rows in an order of their own
// (the ranked rows of the report). Compilers that know the hint turn it into the processor's
// prefetch instruction; elsewhere it does nothing, so results never depend on it.
#pragma once

namespace stockscreen::platform {

inline void prefetchForReading(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address, 0, 3);
#else
  static_cast<void>(address);
#endif
}

}  // namespace stockscreen::platform
