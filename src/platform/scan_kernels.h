// The byte scans of the quote file readings: the LF positions of 64 bytes, the comma positions
// of 16 bytes, the digit and minus sign positions of 64 bytes, and the test of eight digits. Each
// has a scalar version that every build has and tests compare against, and a vector one for x86-64
// (SSE2) and aarch64 (NEON).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define STOCKSCREEN_KERNELS_SSE2 1
#elif defined(__ARM_NEON) && defined(__aarch64__)
#include <arm_neon.h>
#define STOCKSCREEN_KERNELS_NEON 1
#endif

namespace stockscreen::kernels {

// The eight bytes at p as a number whose order is that of the bytes read left to right. Spelled
// out byte by byte, on any byte order, which compilers turn into one load and, on a
// little-endian processor, one byte swap.
inline std::uint64_t loadBigEndian64(const char* p) {
  unsigned char b[8];
  std::memcpy(b, p, 8);
  return std::uint64_t{b[0]} << 56 | std::uint64_t{b[1]} << 48 | std::uint64_t{b[2]} << 40 |
         std::uint64_t{b[3]} << 32 | std::uint64_t{b[4]} << 24 | std::uint64_t{b[5]} << 16 |
         std::uint64_t{b[6]} << 8 | std::uint64_t{b[7]};
}

// True when each of the eight bytes of `word` is a digit '0' to '9' (in either byte order).
inline bool isEightDigits(std::uint64_t word) {
  // A byte is a digit exactly when it is at least '0' and adding 0x46 does not reach 0x80.
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  return ((word - 0x3030303030303030ull) & kHigh) == 0 &&
         ((word + 0x4646464646464646ull) & kHigh) == 0 && (word & kHigh) == 0;
}

namespace scalar {

// Bit i is set when p[i] equals `byte`, for i from 0 to count - 1 (count at most 64).
inline std::uint64_t byteMask(const char* p, int count, char byte) {
  std::uint64_t mask = 0;
  for (int i = 0; i < count; ++i) mask |= std::uint64_t{p[i] == byte} << i;
  return mask;
}

inline std::uint64_t lineFeedMask(const char* p) { return byteMask(p, 64, '\n'); }
inline std::uint32_t commaMask16(const char* p) {
  return static_cast<std::uint32_t>(byteMask(p, 16, ','));
}

}  // namespace scalar

#if STOCKSCREEN_KERNELS_SSE2
namespace sse2 {

inline std::uint32_t byteMask16(const char* p, char byte) {
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte))));
}

inline std::uint64_t lineFeedMask(const char* p) {
  std::uint64_t mask = 0;
  for (std::ptrdiff_t i = 0; i < 4; ++i) {
    mask |= std::uint64_t{byteMask16(p + 16 * i, '\n')} << (16 * i);
  }
  return mask;
}

inline std::uint32_t commaMask16(const char* p) { return byteMask16(p, ','); }

}  // namespace sse2
namespace vector = sse2;
#elif STOCKSCREEN_KERNELS_NEON
namespace neon {

inline uint8x16_t matches16(const char* p, char byte) {
  return vceqq_u8(vld1q_u8(reinterpret_cast<const std::uint8_t*>(p)),
                  vdupq_n_u8(static_cast<std::uint8_t>(byte)));
}

// The 64 bytes are loaded deinterleaved, lane j of part k holding p[4j + k]. Shifts with insert
// gather the compare results of p[4j] to p[4j + 3] into bits 0 to 3 of lane j and again into
// bits 4 to 7; the narrowing shift then takes the high half of lane 2m and the low half of lane
// 2m + 1 into byte m, which gives bits 8m to 8m + 7 for p[8m] to p[8m + 7].
inline std::uint64_t lineFeedMask(const char* p) {
  uint8x16x4_t parts = vld4q_u8(reinterpret_cast<const std::uint8_t*>(p));
  const uint8x16_t lineFeed = vdupq_n_u8('\n');
  uint8x16_t first = vceqq_u8(parts.val[0], lineFeed), second = vceqq_u8(parts.val[1], lineFeed);
  uint8x16_t third = vceqq_u8(parts.val[2], lineFeed), fourth = vceqq_u8(parts.val[3], lineFeed);
  uint8x16_t low = vsriq_n_u8(second, first, 1), high = vsriq_n_u8(fourth, third, 1);
  uint8x16_t all = vsriq_n_u8(high, low, 2);
  all = vsriq_n_u8(all, all, 4);
  uint8x8_t packed = vshrn_n_u16(vreinterpretq_u16_u8(all), 4);
  return vget_lane_u64(vreinterpret_u64_u8(packed), 0);
}

// Each compare result keeps the bit of its place within its eight bytes; three pairwise
// additions sum the eight bytes of each half, into bytes 0 and 1.
inline std::uint32_t commaMask16(const char* p) {
  const uint8x8_t weights = vcreate_u8(0x8040201008040201ull);
  uint8x16_t bits = vandq_u8(matches16(p, ','), vcombine_u8(weights, weights));
  bits = vpaddq_u8(bits, bits);
  bits = vpaddq_u8(bits, bits);
  bits = vpaddq_u8(bits, bits);
  return vgetq_lane_u16(vreinterpretq_u16_u8(bits), 0);
}

}  // namespace neon
namespace vector = neon;
#else
namespace vector = scalar;
#endif

namespace detail {

// For the tests only: the kernels this build chose.
#if STOCKSCREEN_KERNELS_SSE2
inline constexpr const char* kVectorKind = "SSE2";
#elif STOCKSCREEN_KERNELS_NEON
inline constexpr const char* kVectorKind = "NEON";
#else
inline constexpr const char* kVectorKind = "scalar";
#endif

}  // namespace detail

// Bit i is set when p[i] is an LF, for the 64 bytes at p.
inline std::uint64_t lineFeedMask(const char* p) { return vector::lineFeedMask(p); }

// Bit i is set when p[i] is a comma, for the 16 bytes at p.
inline std::uint32_t commaMask16(const char* p) { return vector::commaMask16(p); }

// The position of the lowest set bit of a mask that is not zero.
inline int lowestBit(std::uint64_t mask) { return std::countr_zero(mask); }

namespace scalar {

inline bool isDigitByte(char c) { return c >= '0' && c <= '9'; }

// Bit i is set when p[i] is a digit, for the 64 bytes at p.
inline std::uint64_t digitMask(const char* p) {
  std::uint64_t mask = 0;
  for (int i = 0; i < 64; ++i) mask |= std::uint64_t{isDigitByte(p[i])} << i;
  return mask;
}

inline std::uint64_t minusMask(const char* p) { return byteMask(p, 64, '-'); }
inline bool hasMinus(const char* p) { return minusMask(p) != 0; }

}  // namespace scalar

#if STOCKSCREEN_KERNELS_SSE2
namespace sse2 {

inline std::uint64_t digitMask(const char* p) {
  // Adding 0x50 moves '0' to '9' onto -128 to -119 and every other byte above -119.
  const __m128i shift = _mm_set1_epi8(0x50), bound = _mm_set1_epi8(-118);
  std::uint64_t mask = 0;
  for (std::ptrdiff_t i = 0; i < 4; ++i) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    __m128i digits = _mm_cmplt_epi8(_mm_add_epi8(bytes, shift), bound);
    mask |= std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(digits))} << (16 * i);
  }
  return mask;
}

inline std::uint64_t minusMask(const char* p) {
  std::uint64_t mask = 0;
  for (std::ptrdiff_t i = 0; i < 4; ++i) {
    mask |= std::uint64_t{byteMask16(p + 16 * i, '-')} << (16 * i);
  }
  return mask;
}

inline bool hasMinus(const char* p) {
  const __m128i minus = _mm_set1_epi8('-');
  __m128i any = _mm_setzero_si128();
  for (std::ptrdiff_t i = 0; i < 4; ++i) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    any = _mm_or_si128(any, _mm_cmpeq_epi8(bytes, minus));
  }
  return _mm_movemask_epi8(any) != 0;
}

}  // namespace sse2
#elif STOCKSCREEN_KERNELS_NEON
namespace neon {

// The compare results of 64 bytes (0xff or 0) folded into one bit per byte.
inline std::uint64_t bitsOf64(uint8x16_t m0, uint8x16_t m1, uint8x16_t m2, uint8x16_t m3) {
  static const std::uint8_t kWeights[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                            1, 2, 4, 8, 16, 32, 64, 128};
  const uint8x16_t weights = vld1q_u8(kWeights);
  uint8x16_t sum01 = vpaddq_u8(vandq_u8(m0, weights), vandq_u8(m1, weights));
  uint8x16_t sum23 = vpaddq_u8(vandq_u8(m2, weights), vandq_u8(m3, weights));
  uint8x16_t sum = vpaddq_u8(sum01, sum23);
  sum = vpaddq_u8(sum, sum);
  return vgetq_lane_u64(vreinterpretq_u64_u8(sum), 0);
}

inline uint8x16_t load16(const char* p) {
  return vld1q_u8(reinterpret_cast<const std::uint8_t*>(p));
}

inline uint8x16_t digitsOf(uint8x16_t bytes) {
  return vcltq_u8(vsubq_u8(bytes, vdupq_n_u8('0')), vdupq_n_u8(10));
}

inline std::uint64_t digitMask(const char* p) {
  return bitsOf64(digitsOf(load16(p)), digitsOf(load16(p + 16)), digitsOf(load16(p + 32)),
                  digitsOf(load16(p + 48)));
}

inline std::uint64_t minusMask(const char* p) {
  const uint8x16_t minus = vdupq_n_u8('-');
  return bitsOf64(vceqq_u8(load16(p), minus), vceqq_u8(load16(p + 16), minus),
                  vceqq_u8(load16(p + 32), minus), vceqq_u8(load16(p + 48), minus));
}

inline bool hasMinus(const char* p) {
  const uint8x16_t minus = vdupq_n_u8('-');
  uint8x16_t any =
      vorrq_u8(vorrq_u8(vceqq_u8(load16(p), minus), vceqq_u8(load16(p + 16), minus)),
               vorrq_u8(vceqq_u8(load16(p + 32), minus), vceqq_u8(load16(p + 48), minus)));
  return vmaxvq_u8(any) != 0;
}

}  // namespace neon
#endif

}  // namespace stockscreen::kernels
