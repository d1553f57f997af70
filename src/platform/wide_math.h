// The 128-bit integer steps of the software extended type: the product of two words and the
// quotient of a two-word number by a word. Compilers with a 128-bit integer use it; every other
// (32-bit targets, MSVC) computes the same results from 32-bit halves of the words.
#pragma once

#include <bit>
#include <cstdint>

namespace stockscreen::platform {

// The 128-bit product of a and b as its high and low word, from four 32-bit partial products.
inline void multiplyWideInHalves(std::uint64_t a, std::uint64_t b, std::uint64_t& high,
                                 std::uint64_t& low) {
  constexpr std::uint64_t kHalf = 0xffffffff;
  std::uint64_t a0 = a & kHalf, a1 = a >> 32, b0 = b & kHalf, b1 = b >> 32;
  std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  std::uint64_t middle = (p00 >> 32) + (p01 & kHalf) + (p10 & kHalf);  // below 3 * 2^32
  low = (middle << 32) | (p00 & kHalf);
  high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
}

// One 32-bit digit of the quotient of the normalised long division below: the estimate from
// the divisor's top half, corrected down at most twice.
inline std::uint64_t quotientDigit(std::uint64_t dividend, std::uint64_t nextHalf,
                                   std::uint64_t divisorTop, std::uint64_t divisorBottom) {
  constexpr std::uint64_t kBase = std::uint64_t{1} << 32;
  std::uint64_t digit = dividend / divisorTop;
  std::uint64_t rest = dividend - digit * divisorTop;
  while (digit >= kBase || digit * divisorBottom > ((rest << 32) | nextHalf)) {
    --digit;
    rest += divisorTop;
    if (rest >= kBase) break;
  }
  return digit;
}

// (high * 2^64 + low) / divisor for high < divisor, the quotient and the remainder, by long
// division in 32-bit digits with the divisor shifted until its top bit is set.
inline std::uint64_t divideWideInHalves(std::uint64_t high, std::uint64_t low,
                                        std::uint64_t divisor, std::uint64_t& remainder) {
  constexpr std::uint64_t kHalf = 0xffffffff;
  int shift = std::countl_zero(divisor);
  divisor <<= shift;
  std::uint64_t top = divisor >> 32, bottom = divisor & kHalf;
  std::uint64_t upper = shift == 0 ? high : (high << shift) | (low >> (64 - shift));
  std::uint64_t lower = low << shift;
  std::uint64_t lowerTop = lower >> 32, lowerBottom = lower & kHalf;
  // Arithmetic modulo 2^64: each partial remainder is below the divisor, so the words that
  // wrap are exactly the ones known to be zero.
  std::uint64_t q1 = quotientDigit(upper, lowerTop, top, bottom);
  std::uint64_t partial = (upper << 32) + lowerTop - q1 * divisor;
  std::uint64_t q0 = quotientDigit(partial, lowerBottom, top, bottom);
  remainder = ((partial << 32) + lowerBottom - q0 * divisor) >> shift;
  return (q1 << 32) + q0;
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 Uint128;

inline void multiplyWideNatively(std::uint64_t a, std::uint64_t b, std::uint64_t& high,
                                 std::uint64_t& low) {
  Uint128 product = static_cast<Uint128>(a) * b;
  high = static_cast<std::uint64_t>(product >> 64);
  low = static_cast<std::uint64_t>(product);
}

inline std::uint64_t divideWideNatively(std::uint64_t high, std::uint64_t low,
                                        std::uint64_t divisor, std::uint64_t& remainder) {
  Uint128 dividend = (static_cast<Uint128>(high) << 64) | low;
  std::uint64_t quotient = static_cast<std::uint64_t>(dividend / divisor);
  remainder = low - quotient * divisor;  // below divisor, so its low word is all of it
  return quotient;
}
#endif

// The 128-bit product of a and b as its high and low word.
inline void multiplyWide(std::uint64_t a, std::uint64_t b, std::uint64_t& high,
                         std::uint64_t& low) {
#if defined(__SIZEOF_INT128__)
  multiplyWideNatively(a, b, high, low);
#else
  multiplyWideInHalves(a, b, high, low);
#endif
}

// (high * 2^64 + low) / divisor for high < divisor: the quotient and the remainder.
inline std::uint64_t divideWide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                                std::uint64_t& remainder) {
#if defined(__SIZEOF_INT128__)
  return divideWideNatively(high, low, divisor, remainder);
#else
  return divideWideInHalves(high, low, divisor, remainder);
#endif
}

}  // namespace stockscreen::platform
