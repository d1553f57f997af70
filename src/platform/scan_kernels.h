// The byte scans of the quote file readings: the LF positions of 64 bytes, the comma positions
// of 16 bytes, and the test of eight date digits. Each has a scalar version that every build
// has and tests compare against, and a vector one for x86-64 (SSE2) and aarch64 (NEON).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define STOCKSCREEN_KERNELS_SSE2 1
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#define STOCKSCREEN_KERNELS_NEON 1
#endif

namespace stockscreen::kernels {

// The eight bytes at p as a number whose order is that of the bytes read left to right.
inline std::uint64_t loadBigEndian64(const char* p) {
  unsigned char bytes[8];
  std::memcpy(bytes, p, 8);
  std::uint64_t word = 0;
  for (unsigned char byte : bytes) word = word << 8 | byte;
  return word;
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
  for (int i = 0; i < 4; ++i) mask |= std::uint64_t{byteMask16(p + 16 * i, '\n')} << (16 * i);
  return mask;
}

inline std::uint32_t commaMask16(const char* p) { return byteMask16(p, ','); }

}  // namespace sse2
namespace vector = sse2;
#elif STOCKSCREEN_KERNELS_NEON
namespace neon {

// The compare results of 16 bytes (0xff or 0) folded into one bit per byte.
inline std::uint32_t bitsOf(uint8x16_t matches) {
  static const std::uint8_t kWeights[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                            1, 2, 4, 8, 16, 32, 64, 128};
  uint8x16_t weighted = vandq_u8(matches, vld1q_u8(kWeights));
  uint8x8_t low = vget_low_u8(weighted), high = vget_high_u8(weighted);
  return static_cast<std::uint32_t>(vaddv_u8(low)) | static_cast<std::uint32_t>(vaddv_u8(high))
                                                         << 8;
}

inline std::uint32_t byteMask16(const char* p, char byte) {
  uint8x16_t bytes = vld1q_u8(reinterpret_cast<const std::uint8_t*>(p));
  return bitsOf(vceqq_u8(bytes, vdupq_n_u8(static_cast<std::uint8_t>(byte))));
}

inline std::uint64_t lineFeedMask(const char* p) {
  std::uint64_t mask = 0;
  for (int i = 0; i < 4; ++i) mask |= std::uint64_t{byteMask16(p + 16 * i, '\n')} << (16 * i);
  return mask;
}

inline std::uint32_t commaMask16(const char* p) { return byteMask16(p, ','); }

}  // namespace neon
namespace vector = neon;
#else
namespace vector = scalar;
#endif

// Bit i is set when p[i] is an LF, for the 64 bytes at p.
inline std::uint64_t lineFeedMask(const char* p) { return vector::lineFeedMask(p); }

// Bit i is set when p[i] is a comma, for the 16 bytes at p.
inline std::uint32_t commaMask16(const char* p) { return vector::commaMask16(p); }

// The position of the lowest set bit of a mask that is not zero.
inline int lowestBit(std::uint64_t mask) { return std::countr_zero(mask); }

}  // namespace stockscreen::kernels
