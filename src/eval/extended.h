// Extended precision for the price arithmetic. SoftExtended is a number in the 80-bit extended
// format (64-bit significand with its integer bit, 15-bit exponent, subnormals) computed in
// software, each operation rounded to nearest with ties to even; Extended is the type the
// performance code computes in: the native long double where it has that format, else
// SoftExtended (the build can also ask for SoftExtended, see STOCKSCREEN_SOFTWARE_EXTENDED).
#pragma once

#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "platform/compiler.h"
#include "platform/wide_math.h"

namespace stockscreen {

// A value in the 80-bit extended format, bit for bit as the x87 keeps it: `significand` holds
// the integer bit (bit 63) and 63 fraction bits, `signExponent` the sign (bit 15) and the
// biased exponent. Values are always in canonical form: the integer bit is set exactly when the
// exponent field is not zero. NaNs follow the x87: an invalid operation gives the negative
// quiet NaN with fraction 0x4000000000000000, and a NaN operand passes on quieted.
struct SoftExtended {
  std::uint64_t significand = 0;
  std::uint16_t signExponent = 0;

  SoftExtended() = default;
  explicit SoftExtended(double value);
  explicit SoftExtended(float value);
  explicit SoftExtended(std::uint64_t count);

  explicit operator double() const;
  explicit operator float() const;
};

SoftExtended operator+(SoftExtended a, SoftExtended b);
SoftExtended operator-(SoftExtended a, SoftExtended b);
SoftExtended operator*(SoftExtended a, SoftExtended b);
SoftExtended operator/(SoftExtended a, SoftExtended b);
bool operator<(SoftExtended a, SoftExtended b);
bool operator==(SoftExtended a, SoftExtended b);
SoftExtended fabs(SoftExtended a);

namespace extended_detail {

// The only 128-bit arithmetic: a two-word product and quotient, natively where the compiler
// has a 128-bit integer and from 32-bit halves everywhere else.
using platform::divideWide;
using platform::multiplyWide;

constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;
constexpr std::uint16_t kSignBit = 0x8000;
constexpr int kMaxBiased = 0x7fff;

// The parameters of a binary format: bits of significand (with the integer bit), exponent bias,
// the all-ones exponent field of infinity and NaN, and the width.
struct Format {
  int precision;
  int bias;
  int maxBiased;
  int width;  // bits in all
};
constexpr Format kExtendedFormat{64, 16383, 0x7fff, 80};
constexpr Format kDoubleFormat{53, 1023, 0x7ff, 64};
constexpr Format kFloatFormat{24, 127, 0xff, 32};

// A finite nonzero value (high + low / 2^64) * 2^(exponent - 63) with the top bit of high set;
// bit 0 of low also stands for any nonzero bits below it, which keeps it out of every tie.
struct Unrounded {
  bool negative;
  int exponent;
  std::uint64_t high;
  std::uint64_t low;
};

// A value rounded to a format: the significand with its integer bit in bit precision - 1
// (clear for subnormals and zero) and the biased exponent, maxBiased for infinity.
struct Rounded {
  std::uint64_t significand;
  int biasedExponent;
};

// Shifts the 128-bit value high:low right by count bits, folding the bits shifted out into
// bit 0.
inline void shiftRightSticky(std::uint64_t& high, std::uint64_t& low, int count) {
  if (count <= 0) return;
  if (count < 64) {
    unsigned n = static_cast<unsigned>(count);
    bool lost = (low << (64 - n)) != 0;
    low = (high << (64 - n)) | (low >> n) | (lost ? 1 : 0);
    high >>= n;
  } else if (count == 64) {
    low = high | (low != 0 ? 1 : 0);
    high = 0;
  } else if (count < 128) {
    unsigned n = static_cast<unsigned>(count - 64);
    bool lost = (high << (64 - n)) != 0 || low != 0;
    low = (high >> n) | (lost ? 1 : 0);
    high = 0;
  } else {
    low = (high | low) != 0 ? 1 : 0;
    high = 0;
  }
}

// Rounds to nearest, ties to even, at the format's precision, denormalising below its smallest
// normal exponent; results beyond its largest finite value become infinity.
inline Rounded roundTo(const Format& format, const Unrounded& value) {
  std::uint64_t high = value.high, low = value.low;
  int biased = value.exponent + format.bias;
  int shift = 64 - format.precision;
  if (biased < 1) {
    shift += 1 - biased;
    biased = 0;
  }
  shiftRightSticky(high, low, shift);
  if (low > kTopBit || (low == kTopBit && (high & 1) != 0)) {
    ++high;
    if (high == 0) {  // only at full precision: the significand carried out of 64 bits
      high = kTopBit;
      ++biased;
    }
  }
  std::uint64_t integerBit = std::uint64_t{1} << (format.precision - 1);
  if (biased == 0) {
    if (high >= integerBit) biased = 1;  // rounded up to the smallest normal value
  } else if (format.precision < 64 && high > (integerBit << 1) - 1) {
    high >>= 1;
    ++biased;
  }
  if (biased >= format.maxBiased) return {integerBit, format.maxBiased};
  return {high, biased};
}

inline SoftExtended make(std::uint16_t signExponent, std::uint64_t significand) {
  SoftExtended x;
  x.signExponent = signExponent;
  x.significand = significand;
  return x;
}

inline bool isNegative(SoftExtended x) { return (x.signExponent & kSignBit) != 0; }
inline int biasedExponent(SoftExtended x) { return x.signExponent & kMaxBiased; }
inline bool isNan(SoftExtended x) {
  return biasedExponent(x) == kMaxBiased && (x.significand & ~kTopBit) != 0;
}
inline bool isInfinity(SoftExtended x) {
  return biasedExponent(x) == kMaxBiased && (x.significand & ~kTopBit) == 0;
}
inline bool isZero(SoftExtended x) { return biasedExponent(x) == 0 && x.significand == 0; }

inline std::uint16_t signOf(bool negative) { return negative ? kSignBit : 0; }
inline SoftExtended zero(bool negative) { return make(signOf(negative), 0); }
inline SoftExtended infinity(bool negative) {
  return make(static_cast<std::uint16_t>(signOf(negative) | kMaxBiased), kTopBit);
}
// The NaN of an invalid operation (0/0, inf - inf, 0 * inf, inf / inf).
inline SoftExtended defaultNan() { return make(kSignBit | kMaxBiased, kTopBit | kQuietBit); }
inline SoftExtended quieted(SoftExtended nan) {
  return make(nan.signExponent, nan.significand | kQuietBit);
}

// The NaN an operation with a NaN operand gives: a quiet NaN before a signalling one, then the
// larger significand, then the positive one; always quieted.
inline SoftExtended propagateNan(SoftExtended a, SoftExtended b) {
  if (!isNan(b)) return quieted(a);
  if (!isNan(a)) return quieted(b);
  bool quietA = (a.significand & kQuietBit) != 0, quietB = (b.significand & kQuietBit) != 0;
  if (quietA != quietB) return quietA ? a : quieted(b);
  if (a.significand != b.significand) return quieted(a.significand > b.significand ? a : b);
  return quieted(isNegative(a) ? b : a);
}

// A finite nonzero value as exponent and normalised significand.
inline Unrounded unpack(SoftExtended x) {
  int biased = biasedExponent(x);
  if (biased == 0) {  // subnormal: value is significand * 2^(1 - bias - 63)
    int leadingZeros = std::countl_zero(x.significand);
    return {isNegative(x), 1 - kExtendedFormat.bias - leadingZeros, x.significand << leadingZeros,
            0};
  }
  return {isNegative(x), biased - kExtendedFormat.bias, x.significand, 0};
}

inline SoftExtended packExtended(bool negative, Rounded r) {
  return make(static_cast<std::uint16_t>(signOf(negative) | r.biasedExponent), r.significand);
}

inline SoftExtended roundToExtended(const Unrounded& value) {
  return packExtended(value.negative, roundTo(kExtendedFormat, value));
}

// An exact binary value sign * fraction * 2^exponent (fraction not zero) as SoftExtended.
inline SoftExtended exactly(bool negative, std::uint64_t fraction, int exponent) {
  int leadingZeros = std::countl_zero(fraction);
  return roundToExtended({negative, exponent + 63 - leadingZeros, fraction << leadingZeros, 0});
}

// A double or float given by its fields: NaNs keep their payload and are quieted.
inline SoftExtended fromFields(const Format& format, bool negative, int biased,
                               std::uint64_t fraction) {
  int fractionBits = format.precision - 1;
  if (biased == format.maxBiased) {
    if (fraction == 0) return infinity(negative);
    return make(static_cast<std::uint16_t>(signOf(negative) | kMaxBiased),
                kTopBit | kQuietBit | (fraction << (63 - fractionBits)));
  }
  if (biased == 0) {
    if (fraction == 0) return zero(negative);
    return exactly(negative, fraction, 1 - format.bias - fractionBits);
  }
  std::uint64_t significand = fraction | (std::uint64_t{1} << fractionBits);
  return exactly(negative, significand, biased - format.bias - fractionBits);
}

// x rounded to a double or float, as the bits of that format. NaNs keep the top bits of their
// payload and are quieted.
inline std::uint64_t roundedBits(const Format& format, SoftExtended x) {
  int fractionBits = format.precision - 1;
  std::uint64_t fractionMask = (std::uint64_t{1} << fractionBits) - 1;
  std::uint64_t sign = isNegative(x) ? std::uint64_t{1} << (format.width - 1) : 0;
  std::uint64_t exponentField = static_cast<std::uint64_t>(format.maxBiased) << fractionBits;
  if (isNan(x)) {
    std::uint64_t payload = (x.significand & ~kTopBit) >> (63 - fractionBits);
    return sign | exponentField | (std::uint64_t{1} << (fractionBits - 1)) | payload;
  }
  if (isInfinity(x)) return sign | exponentField;
  if (isZero(x)) return sign;
  Rounded r = roundTo(format, unpack(x));
  return sign | (static_cast<std::uint64_t>(r.biasedExponent) << fractionBits) |
         (r.significand & fractionMask);
}

// a + b, or a - b when subtract is set.
inline SoftExtended addOrSubtract(SoftExtended a, SoftExtended b, bool subtract) {
  if (isNan(a) || isNan(b)) return propagateNan(a, b);
  bool negativeA = isNegative(a), negativeB = isNegative(b) != subtract;
  if (isInfinity(a) || isInfinity(b)) {
    if (isInfinity(a) && isInfinity(b) && negativeA != negativeB) return defaultNan();
    return infinity(isInfinity(a) ? negativeA : negativeB);
  }
  if (isZero(b)) return isZero(a) ? zero(negativeA && negativeB) : a;
  if (isZero(a))
    return make(static_cast<std::uint16_t>(signOf(negativeB) | biasedExponent(b)), b.significand);
  Unrounded x = unpack(a), y = unpack(b);
  y.negative = negativeB;
  if (x.exponent < y.exponent || (x.exponent == y.exponent && x.high < y.high)) std::swap(x, y);
  // |x| >= |y|: align y to x and add or subtract the 128-bit significands.
  shiftRightSticky(y.high, y.low, x.exponent - y.exponent);
  // unpack leaves x.low zero, so y.low is the low word of the sum or its negation.
  if (x.negative == y.negative) {
    std::uint64_t high = x.high + y.high;
    if (high < x.high) {  // carried out of the top bit
      shiftRightSticky(high, y.low, 1);
      high |= kTopBit;
      ++x.exponent;
    }
    return roundToExtended({x.negative, x.exponent, high, y.low});
  }
  std::uint64_t low = 0 - y.low;
  std::uint64_t high = x.high - y.high - (y.low != 0 ? 1 : 0);
  if (high == 0 && low == 0) return zero(false);
  int leadingZeros = high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(low);
  if (leadingZeros >= 64) {
    high = low << (leadingZeros - 64);
    low = 0;
  } else if (leadingZeros > 0) {
    unsigned n = static_cast<unsigned>(leadingZeros);
    high = (high << n) | (low >> (64 - n));
    low <<= n;
  }
  return roundToExtended({x.negative, x.exponent - leadingZeros, high, low});
}

}  // namespace extended_detail

inline SoftExtended::SoftExtended(double value) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  *this = extended_detail::fromFields(extended_detail::kDoubleFormat, (bits >> 63) != 0,
                                      static_cast<int>((bits >> 52) & 0x7ff),
                                      bits & ((std::uint64_t{1} << 52) - 1));
}

inline SoftExtended::SoftExtended(float value) {
  std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  *this = extended_detail::fromFields(extended_detail::kFloatFormat, (bits >> 31) != 0,
                                      static_cast<int>((bits >> 23) & 0xff), bits & 0x7fffff);
}

inline SoftExtended::SoftExtended(std::uint64_t count) {
  if (count != 0) *this = extended_detail::exactly(false, count, 0);
}

inline SoftExtended::operator double() const {
  return std::bit_cast<double>(extended_detail::roundedBits(extended_detail::kDoubleFormat, *this));
}

inline SoftExtended::operator float() const {
  return std::bit_cast<float>(static_cast<std::uint32_t>(
      extended_detail::roundedBits(extended_detail::kFloatFormat, *this)));
}

inline SoftExtended operator+(SoftExtended a, SoftExtended b) {
  return extended_detail::addOrSubtract(a, b, false);
}

inline SoftExtended operator-(SoftExtended a, SoftExtended b) {
  return extended_detail::addOrSubtract(a, b, true);
}

inline SoftExtended operator*(SoftExtended a, SoftExtended b) {
  using namespace extended_detail;
  if (isNan(a) || isNan(b)) return propagateNan(a, b);
  bool negative = isNegative(a) != isNegative(b);
  if (isInfinity(a) || isInfinity(b)) {
    if (isZero(a) || isZero(b)) return defaultNan();
    return infinity(negative);
  }
  if (isZero(a) || isZero(b)) return zero(negative);
  Unrounded x = unpack(a), y = unpack(b);
  Unrounded product{negative, x.exponent + y.exponent, 0, 0};
  multiplyWide(x.high, y.high, product.high, product.low);
  if ((product.high & kTopBit) != 0) {
    ++product.exponent;
  } else {  // both significands in [2^63, 2^64): the product lacks at most its top bit
    product.high = (product.high << 1) | (product.low >> 63);
    product.low <<= 1;
  }
  return roundToExtended(product);
}

inline SoftExtended operator/(SoftExtended a, SoftExtended b) {
  using namespace extended_detail;
  if (isNan(a) || isNan(b)) return propagateNan(a, b);
  bool negative = isNegative(a) != isNegative(b);
  if (isInfinity(a)) return isInfinity(b) ? defaultNan() : infinity(negative);
  if (isInfinity(b)) return zero(negative);
  if (isZero(b)) return isZero(a) ? defaultNan() : infinity(negative);
  if (isZero(a)) return zero(negative);
  Unrounded x = unpack(a), y = unpack(b);
  // 64 quotient bits of x.high / y.high, the first of them the one before the binary point when
  // x.high >= y.high and the one after it otherwise; then the next bit and whether any follow.
  bool atLeastOne = x.high >= y.high;
  std::uint64_t remainder = 0;
  std::uint64_t bits = divideWide(atLeastOne ? x.high - y.high : x.high, 0, y.high, remainder);
  Unrounded quotient{negative, x.exponent - y.exponent, bits, 0};
  if (atLeastOne) {
    quotient.high = kTopBit | bits >> 1;
    quotient.low = (bits << 63) | (remainder != 0 ? 1 : 0);
  } else {
    bool nextBit = remainder >= y.high - remainder;  // twice the remainder reaches the divisor
    bool more = nextBit ? remainder != y.high - remainder : remainder != 0;
    quotient.low = (nextBit ? kTopBit : 0) | (more ? 1 : 0);
    --quotient.exponent;
  }
  return roundToExtended(quotient);
}

// Ordered as numbers: NaN is unordered, the two zeros are equal.
inline bool operator<(SoftExtended a, SoftExtended b) {
  using namespace extended_detail;
  if (isNan(a) || isNan(b)) return false;
  if (isZero(a) && isZero(b)) return false;
  bool negativeA = isNegative(a), negativeB = isNegative(b);
  if (negativeA != negativeB) return negativeA;
  // Canonical encodings order like their magnitudes: exponent field first, then significand.
  std::uint16_t exponentA = a.signExponent & kMaxBiased, exponentB = b.signExponent & kMaxBiased;
  bool smaller = exponentA < exponentB || (exponentA == exponentB && a.significand < b.significand);
  bool larger = exponentA > exponentB || (exponentA == exponentB && a.significand > b.significand);
  return negativeA ? larger : smaller;
}

inline bool operator==(SoftExtended a, SoftExtended b) {
  using namespace extended_detail;
  if (isNan(a) || isNan(b)) return false;
  if (isZero(a) && isZero(b)) return true;
  return a.signExponent == b.signExponent && a.significand == b.significand;
}

inline SoftExtended fabs(SoftExtended a) {
  return extended_detail::make(
      static_cast<std::uint16_t>(a.signExponent & ~extended_detail::kSignBit), a.significand);
}

// The software type where the build asks for it or long double lacks the 80-bit format
// (platform/compiler.h decides).
static_assert(kSoftwareExtended || (std::numeric_limits<long double>::digits == 64 &&
                                    std::numeric_limits<long double>::max_exponent == 16384),
              "the native extended type needs long double in the 80-bit format; build with "
              "STOCKSCREEN_SOFTWARE_EXTENDED=ON instead");
using Extended = std::conditional_t<kSoftwareExtended, SoftExtended, long double>;

}  // namespace stockscreen
