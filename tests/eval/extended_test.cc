// SoftExtended checked bit for bit against the native 80-bit long double: every operation on
// millions of random operands from the regions prices, changes and their edges reach, a table
// of edge cases with their results written out, and the price arithmetic of the performance
// code computed in both types.
#include "eval/extended.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

#include "eval/performance.h"
#include "text/numbers.h"

namespace stockscreen {
namespace {

// Both limits are needed: 64 significand bits and the 15-bit exponent range together identify the
// format. Where long double is a plain double or a 128-bit quad this is false, the random
// comparisons skip, and the tables still check the software results.
constexpr bool kNativeIsExtended = LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384;
constexpr const char* kNoNative = "long double is not the 80-bit extended format here";

// Ten million operand pairs per operation in optimised builds; a fifth of that in builds without
// NDEBUG or with the sanitizers, which run the same loops up to 20 times slower.
#if defined(NDEBUG) && !defined(STOCKSCREEN_SANITIZED) && !defined(__SANITIZE_ADDRESS__)
constexpr long kPairs = 10'000'000;
#else
constexpr long kPairs = 2'000'000;
#endif

// The raw fields of an 80-bit number: the sign in the top bit of signExponent, below it the
// exponent biased by 16383, and a significand whose integer bit is stored. Comparing these as
// integers tells -0 from +0 and lets a NaN equal itself, which floating-point == does not.
struct Bits {
  std::uint16_t signExponent;
  std::uint64_t significand;
  bool operator==(const Bits&) const = default;
};

// Lets GoogleTest print a failing value as hexadecimal fields, so that 1 appears as
// 3fff:8000000000000000.
std::ostream& operator<<(std::ostream& out, const Bits& bits) {
  char text[32];
  std::snprintf(text, sizeof text, "%04x:%016" PRIx64, bits.signExponent, bits.significand);
  return out << text;
}

Bits bitsOf(SoftExtended x) { return {x.signExponent, x.significand}; }

// Relies on the little-endian layout, with the significand in bytes 0 to 7 and sign and exponent
// in bytes 8 and 9. The padding that fills a long double up to 12 or 16 bytes is left out, since
// its content is arbitrary and would break the comparison.
Bits bitsOf(long double x) {
  Bits bits{};
  std::memcpy(&bits.significand, &x, 8);
  std::memcpy(&bits.signExponent, reinterpret_cast<const char*>(&x) + 8, 2);
  return bits;
}

// Stores the fields as given, without normalising or rounding, so the tables can spell out
// subnormals, NaN payloads and results to the last bit.
SoftExtended soft(std::uint16_t signExponent, std::uint64_t significand) {
  SoftExtended x;
  x.signExponent = signExponent;
  x.significand = significand;
  return x;
}

// The same 80 bits as a native long double (meaningful only where that is the format).
long double native(SoftExtended x) {
  // Starting from 0 gives the whole object a value before its ten meaningful bytes are
  // overwritten.
  long double n = 0;
  std::memcpy(&n, &x.significand, 8);
  std::memcpy(reinterpret_cast<char*>(&n) + 8, &x.signExponent, 2);
  return n;
}

// Gives a raw pattern the canonical form: the integer bit set exactly for nonzero exponents.
SoftExtended canonical(std::uint16_t signExponent, std::uint64_t significand) {
  // Other patterns must not reach the comparisons: the x87 unit treats a nonzero exponent with a
  // clear integer bit as an invalid operand. For example, 3fff with significand 1 becomes
  // 3fff:8000000000000001, while exponent 0 with significand 0x8000000000000001 becomes the
  // subnormal 0000:0000000000000001.
  constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
  bool subnormal = (signExponent & 0x7fff) == 0;
  return soft(signExponent, subnormal ? significand & ~kIntegerBit : significand | kIntegerBit);
}

// Random operands, weighted towards the regions where rounding, overflow and the special
// values are decided.
class Operands {
 public:
  // The seed is the whole starting state, so the tests with their fixed seeds draw the same
  // operands again on the next run of the same build.
  explicit Operands(std::uint64_t seed) : state_(seed) {}

  // SplitMix64: fast, and plenty random for choosing operands.
  std::uint64_t bits() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
  }
  // A number below n (at most 2^32), nearly uniform.
  std::uint64_t below(std::uint64_t n) { return ((bits() >> 32) * n) >> 32; }

  // A double: any pattern, a price, a change, near float overflow, tiny or subnormal, near the
  // float's smallest values, or a special value.
  double number() {
    // The eight cases are equally likely; below(8) yields 7 for the default, the special values.
    switch (below(8)) {
      case 0:
        return std::bit_cast<double>(bits());
      case 1:
        return static_cast<double>(below(1'000'000)) / 100.0 * sign();
      case 2:  // a price of tens to thousands with all the digits of its double
        // Exponents 3 to 13, hence magnitudes from 8 up to just under 16384.
        return withExponent(1023 + 3 + below(11));
      case 3:  // near FLT_MAX and the quotient bound above it
        // 0x1.ffffffp127 lies halfway between FLT_MAX and 2^128, and is the smallest double that
        // rounds to float infinity. One draw in four lands within four double steps of it on
        // either side; the others range from 2^126 to just under 2^129.
        return below(4) == 0 ? std::bit_cast<double>(std::bit_cast<std::uint64_t>(0x1.ffffffp127) +
                                                     below(9) - 4) *
                                   sign()
                             : withExponent(1023 + 126 + below(3));
      case 4:  // tiny and subnormal doubles
        // Exponent field 0 gives subnormals or zero; fields 1 to 47 give the smallest normal
        // doubles.
        return withExponent(below(48));
      case 5:  // around the float's subnormals and smallest normal values
        // Exponents -152 to -119 surround the smallest float subnormal, 2^-149, its half, 2^-150,
        // where a float rounds to 0 or up, and the smallest normal float, 2^-126.
        return withExponent(1023 - 152 + below(34));
      case 6:  // changes of -25 % to +100 % and the quotients behind them
        // Half of these draws spread from 0.125 to just under 128, the other half stay from 0.5 to
        // just under 2, around a quotient of 1.
        return withExponent(below(2) == 0 ? 1023 - 3 + below(10) : 1022 + below(2));
      default:
        return special();
    }
  }

  // A float: any pattern, or a double from number() rounded.
  float single() {
    if (below(2) == 0) return std::bit_cast<float>(static_cast<std::uint32_t>(bits()));
    return static_cast<float>(number());
  }

  // A canonical extended value: from a double, the result of an operation on two, or a raw
  // pattern over the whole exponent range, near its ends, near the double's and the float's
  // limits, or just off a tie at some bit.
  SoftExtended extended() {
    // Seven equal shares: two for plain doubles, one each for an operation's result, a raw pattern
    // and an edge exponent, and the remaining two for near ties.
    switch (below(7)) {
      case 0:
      case 1:
        return SoftExtended(number());
      case 2:
        // An operand may come from the arithmetic under test, because native() later copies its
        // bits and both types start from the same value, whatever that value is.
        return operate(SoftExtended(number()), SoftExtended(number()));
      case 3:
        return canonical(static_cast<std::uint16_t>(bits()), bits());
      case 4:
        return canonical(static_cast<std::uint16_t>(signBit() | edgeExponent()), bits());
      default:
        return nearTie(static_cast<std::uint16_t>(signBit() | edgeExponent()));
    }
  }

  // A second operand for `first`: independent, a few exponents away (alignment and ties in
  // sums), equal or next to it or its negation (cancellation), or from a double.
  SoftExtended partner(SoftExtended first) {
    int exponent = first.signExponent & 0x7fff;
    switch (below(5)) {
      case 0:
        return extended();
      case 1: {
        // Shifts the exponent by -70 to +70. Beyond about 64 places the smaller operand of a sum
        // lies wholly below the larger one's last bit and can only influence the rounding, so the
        // range covers both sides of that limit.
        int shifted = exponent + static_cast<int>(below(141)) - 70;
        // A shift that leaves the finite range falls back to the first operand's own exponent,
        // which keeps the value from spilling into the sign bit.
        if (shifted < 0 || shifted > 0x7ffe) shifted = exponent;
        return nearTieOrRandom(static_cast<std::uint16_t>(signBit() | shifted));
      }
      case 2: {
        SoftExtended x = first;
        // Moves the significand by -2 to +2 units; the unsigned arithmetic wraps as intended.
        // Infinities and NaNs are left alone, as a step would turn an infinity into a NaN.
        if (exponent != 0x7fff) x.significand += below(5) - 2;
        // With the sign flipped in half of the draws, both a + b and a - b meet operands that
        // cancel almost completely or to exactly zero.
        if (below(2) == 0) x.signExponent ^= 0x8000;
        // A step across the integer bit, such as 0x8000000000000000 minus 1, leaves that bit wrong
        // for the exponent, so the form is restored here.
        return canonical(x.signExponent, x.significand);
      }
      default:
        return SoftExtended(number());
    }
  }

 private:
  double sign() { return below(8) == 0 ? -1.0 : 1.0; }
  std::uint16_t signBit() { return below(4) == 0 ? 0x8000 : 0; }

  // A double with the given exponent field, a random sign now and then and a random fraction,
  // often with some of its low bits cleared so that results come out exact or on a tie.
  double withExponent(std::uint64_t exponentField) {
    // Keeps the 52 fraction bits of a double. The exponent field must stay below 2048, or it would
    // run into the sign bit when the parts are joined.
    std::uint64_t fraction = bits() & ((std::uint64_t{1} << 52) - 1);
    // One draw in three clears the lowest 0 to 52 bits; clearing 52 leaves a power of two. Short
    // fractions make exact results and ties likely, which full random fractions would almost never
    // give.
    if (below(3) == 0) fraction &= ~std::uint64_t{0} << below(53);
    std::uint64_t signField = sign() < 0 ? std::uint64_t{1} << 63 : 0;
    return std::bit_cast<double>(signField | exponentField << 52 | fraction);
  }

  double special() {
    // The last entry is a negative signalling NaN with a payload: its fraction begins with hex
    // digit 4, so the top fraction bit, which marks a quiet NaN, is clear.
    static const double kSpecials[] = {0.0,
                                       -0.0,
                                       1.0,
                                       -1.0,
                                       100.0,
                                       0.5,
                                       3.0,
                                       10.0,
                                       DBL_MAX,
                                       DBL_MIN,
                                       DBL_TRUE_MIN,
                                       FLT_MAX,
                                       FLT_MIN,
                                       0x1.ffffffp127,
                                       std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity(),
                                       std::numeric_limits<double>::quiet_NaN(),
                                       -std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::signaling_NaN(),
                                       std::bit_cast<double>(std::uint64_t{0xfff4000000000abc})};
    return kSpecials[below(std::size(kSpecials))];
  }

  // An exponent field at an end of the extended range, around 1, or near where a double or a
  // float overflows or becomes subnormal.
  std::uint16_t edgeExponent() {
    // Biased exponents: 16383 belongs to 1, 15361 and 17406 to the smallest and largest normal
    // doubles, 16257 and 16510 to those of a float, and 16383 - 149 to the smallest float
    // subnormal. The others lie at or near the ends of the extended range.
    static const int kCentres[] = {0,     70,    16383, 32766 - 70, 32767,
                                   15361, 17406, 16257, 16510,      16383 - 149};
    int exponent = kCentres[below(std::size(kCentres))] + static_cast<int>(below(141)) - 70;
    // Centres at the ends overshoot, and the clamp gathers those draws on the end itself. Of the
    // 141 offsets around centre 0, 71 give exponent 0, so zeros' and subnormals' exponent comes up
    // often; the same holds for 0x7fff at the top.
    return static_cast<std::uint16_t>(std::clamp(exponent, 0, 0x7fff));
  }

  // A significand whose bits below a random position are exactly one half of that position's
  // unit, or one unit of the last bit more or less.
  SoftExtended nearTie(std::uint16_t signExponent) {
    // Position 11 is where a conversion to double cuts the 64 bits down to 53, and position 40
    // where one to float cuts them to 24.
    unsigned position = static_cast<unsigned>(1 + below(63));
    std::uint64_t belowMask = (std::uint64_t{1} << position) - 1;
    std::uint64_t significand = (bits() & ~belowMask) | (std::uint64_t{1} << (position - 1));
    // Adds -1, 0 or 1. For position 11 the low bits become 0x3ff, 0x400 or 0x401: just below the
    // tie, on it, or just above.
    significand += below(3) - 1;
    return canonical(signExponent, significand);
  }

  // Used for the second operand of a sum, where both a prepared tie and arbitrary low bits are of
  // interest once the operands are aligned.
  SoftExtended nearTieOrRandom(std::uint16_t signExponent) {
    return below(2) == 0 ? nearTie(signExponent) : canonical(signExponent, bits());
  }

  SoftExtended operate(SoftExtended a, SoftExtended b) {
    switch (below(4)) {
      case 0:
        return a + b;
      case 1:
        return a - b;
      case 2:
        return a * b;
      default:
        return a / b;
    }
  }

  std::uint64_t state_;
};

// Runs `operation` on kPairs operand pairs in both types and compares the bits of the results.
template <class Operation>
void compareOnPairs(std::uint64_t seed, Operation operation) {
  Operands operands(seed);
  int failures = 0;
  // Ten mismatches end the loop, so a broken operation does not flood the log with millions of
  // messages.
  for (long i = 0; i < kPairs && failures < 10; ++i) {
    SoftExtended a = operands.extended(), b = operands.partner(a);
    auto software = operation(a, b);
    // The generic lambda is instantiated a second time here for long double, so the same
    // expression runs in hardware on the same operand bits.
    auto hardware = operation(native(a), native(b));
    // Results are compared as bits, since == would call two equal NaNs different and -0 equal to
    // +0.
    if (bitsOf(software) != bitsOf(hardware)) {
      ++failures;
      ADD_FAILURE() << bitsOf(a) << ", " << bitsOf(b) << ": " << bitsOf(software) << " instead of "
                    << bitsOf(hardware);
    }
  }
}

TEST(SoftExtendedMatchesNative, Adds) {
  // GTEST_SKIP returns from the function it stands in, so the check is made in the test body and
  // not inside compareOnPairs.
  if (!kNativeIsExtended) GTEST_SKIP() << kNoNative;
  compareOnPairs(1, [](auto a, auto b) { return a + b; });
}

TEST(SoftExtendedMatchesNative, Subtracts) {
  if (!kNativeIsExtended) GTEST_SKIP() << kNoNative;
  compareOnPairs(2, [](auto a, auto b) { return a - b; });
}

TEST(SoftExtendedMatchesNative, Multiplies) {
  if (!kNativeIsExtended) GTEST_SKIP() << kNoNative;
  compareOnPairs(3, [](auto a, auto b) { return a * b; });
}

TEST(SoftExtendedMatchesNative, Divides) {
  if (!kNativeIsExtended) GTEST_SKIP() << kNoNative;
  compareOnPairs(4, [](auto a, auto b) { return a / b; });
}

TEST(SoftExtendedMatchesNative, Compares) {
  if (!kNativeIsExtended) GTEST_SKIP() << kNoNative;
  Operands operands(5);
  int failures = 0;
  for (long i = 0; i < kPairs && failures < 10; ++i) {
    SoftExtended a = operands.extended(), b = operands.partner(a);
    long double x = native(a), y = native(b);
    // Three relations are compared, because with a NaN operand all of them are false and none can
    // be inferred from the other two. The absolute value is checked by its bits, which covers
    // zeros and NaNs as well.
    bool same = (a < b) == (x < y) && (b < a) == (y < x) && (a == b) == (x == y) &&
                bitsOf(fabs(a)) == bitsOf(std::fabs(x));
    if (!same) {
      ++failures;
      ADD_FAILURE() << bitsOf(a) << ", " << bitsOf(b) << ": " << (a < b) << (b < a) << (a == b)
                    << " instead of " << (x < y) << (y < x) << (x == y);
    }
  }
}

TEST(SoftExtendedMatchesNative, ConvertsFromDoubleFloatAndCount) {
  if (!kNativeIsExtended) GTEST_SKIP() << kNoNative;
  Operands operands(6);
  int failures = 0;
  for (long i = 0; i < kPairs && failures < 10; ++i) {
    double d = operands.number();
    float f = operands.single();
    // Shifting by 0 to 63 places gives counts of every length instead of nearly always 60 bits or
    // more; a shift by 64 would be undefined. Any 64-bit count fits the significand, so these
    // conversions must be exact.
    std::uint64_t count = operands.bits() >> operands.below(64);
    if (bitsOf(SoftExtended(d)) != bitsOf(static_cast<long double>(d)) ||
        bitsOf(SoftExtended(f)) != bitsOf(static_cast<long double>(f)) ||
        bitsOf(SoftExtended(count)) != bitsOf(static_cast<long double>(count))) {
      ++failures;
      // Prints the bit patterns as decimal integers, so that NaNs with different payloads can be
      // told apart.
      ADD_FAILURE() << std::bit_cast<std::uint64_t>(d) << " " << std::bit_cast<std::uint32_t>(f)
                    << " " << count;
    }
  }
}

TEST(SoftExtendedMatchesNative, RoundsToDoubleAndFloat) {
  if (!kNativeIsExtended) GTEST_SKIP() << kNoNative;
  Operands operands(7);
  int failures = 0;
  for (long i = 0; i < kPairs && failures < 10; ++i) {
    SoftExtended x = operands.extended();
    long double n = native(x);
    std::uint64_t softDouble = std::bit_cast<std::uint64_t>(static_cast<double>(x));
    std::uint64_t nativeDouble = std::bit_cast<std::uint64_t>(static_cast<double>(n));
    // The float is rounded straight from the extended value, not by way of the double. For
    // 3fff:8000008000000001 the double is 1 + 2^-24, which is itself a tie for a float and would
    // go down to 1, whereas direct rounding gives the next float, 0x3f800001.
    std::uint32_t softFloat = std::bit_cast<std::uint32_t>(static_cast<float>(x));
    std::uint32_t nativeFloat = std::bit_cast<std::uint32_t>(static_cast<float>(n));
    if (softDouble != nativeDouble || softFloat != nativeFloat) {
      ++failures;
      ADD_FAILURE() << bitsOf(x) << ": " << std::hex << softDouble << " " << softFloat
                    << " instead of " << nativeDouble << " " << nativeFloat;
    }
  }
}

// A price text as quote files hold them: cents, or as many digits as 15 characters take, now
// and then negative, and sometimes one of the texts the run cannot rank.
std::string priceText(Operands& operands) {
  static const char* const kOdd[] = {"0.00",  "nan",    "-NAN",      "inf",        "-INFINITY",
                                     "1e400", "1e-300", "0.0000001", "99999999.99"};
  char text[32];
  const char* sign = operands.below(10) == 0 ? "-" : "";
  // Of sixteen choices, 0 takes an odd text, 1 to 7 give a price in cents and 8 to 15 a price with
  // as many decimals as fit.
  std::uint64_t choice = operands.below(16);
  if (choice == 0) return kOdd[operands.below(std::size(kOdd))];
  std::uint64_t whole = 10 + operands.below(9990);  // tens to thousands
  if (choice < 8) {
    std::snprintf(text, sizeof text, "%s%" PRIu64 ".%02" PRIu64, sign, whole, operands.below(100));
  } else {
    // Sign, whole digits, point and decimals add up to 15 characters: 1234 leaves room for 10
    // decimals, 123 for 11 and 12 for 12, and a minus sign takes one away.
    int decimals = (whole >= 1000 ? 10 : whole >= 100 ? 11 : 12) - (*sign != 0 ? 1 : 0);
    std::uint64_t fraction = operands.bits() % 1'000'000'000'000;
    std::snprintf(text, sizeof text, "%s%" PRIu64 ".%012" PRIu64, sign, whole, fraction);
    // The fraction is printed with all 12 digits, leading zeros included, and the surplus is cut
    // off the end. "-1234.123456789012" may keep 9 decimals, so its last 3 characters go and
    // "-1234.123456789" remains.
    text[std::strlen(text) - static_cast<std::size_t>(12 - decimals)] = 0;
  }
  return text;
}

// The change, the key number and the group sums and averages of generated price pairs, each
// computed in both types.
TEST(SoftExtendedMatchesNative, ComputesPerformanceAlike) {
  if (!kNativeIsExtended) GTEST_SKIP() << kNoNative;
  Operands operands(8);
  int failures = 0;
  // Both sums run on from one pair to the next, each fed only by its own type's results, so the
  // rounding of earlier additions is part of what is compared.
  float nativeSum = 0, softSum = 0;
  std::size_t members = 0;
  for (long i = 0; i < kPairs / 10 && failures < 10; ++i) {
    std::string target = priceText(operands), reference = priceText(operands);
    double t = parsePrice(target), r = parsePrice(reference);
    // Equal starting values keep the comparison below meaningful for a pair that neither type
    // ranks.
    float nativeChange = -1, softChange = -1;
    bool nativeRanked = computeChangeIn<long double>(t, r, nativeChange);
    bool softRanked = computeChangeIn<SoftExtended>(t, r, softChange);
    // The two types must agree on whether the pair can be ranked and on the bits of the change. A
    // pair refused by both counts as agreement, but adds nothing to the group.
    bool same = nativeRanked == softRanked && std::bit_cast<std::uint32_t>(nativeChange) ==
                                                  std::bit_cast<std::uint32_t>(softChange);
    if (same && nativeRanked) {
      same = std::bit_cast<std::uint64_t>(keyValueIn<long double>(nativeChange)) ==
             std::bit_cast<std::uint64_t>(keyValueIn<SoftExtended>(softChange));
      // Groups of 20 members on average, one after the other.
      nativeSum = groupSumIn<long double>(nativeSum, nativeChange);
      softSum = groupSumIn<SoftExtended>(softSum, softChange);
      // Counted before the average is taken, so the divisor is at least 1.
      ++members;
      float nativeAverage = groupAverageIn<long double>(nativeSum, members);
      float softAverage = groupAverageIn<SoftExtended>(softSum, members);
      // Keeps the verdict on the key number and adds the sum and the average to it. Sums that
      // differ once may stay different until the next group resets both, so one mismatch can be
      // reported for several pairs.
      same =
          same &&
          std::bit_cast<std::uint32_t>(nativeSum) == std::bit_cast<std::uint32_t>(softSum) &&
          std::bit_cast<std::uint32_t>(nativeAverage) == std::bit_cast<std::uint32_t>(softAverage);
      if (operands.below(20) == 0) {  // the next group
        nativeSum = softSum = 0;
        members = 0;
      }
    }
    if (!same) {
      ++failures;
      ADD_FAILURE() << target << " / " << reference << ": " << softChange << " instead of "
                    << nativeChange;
    }
  }
}

// The edge classes with their results written out: checked in software everywhere, and against
// the native type where it is the 80-bit format.
SoftExtended d(double value) { return SoftExtended(value); }
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
// Exponent field 0x3fff is the bias, so the power is 2^0, and only the integer bit is set.
const SoftExtended kOne = soft(0x3fff, 0x8000000000000000);
// What an invalid operation such as inf - inf yields on x86: a quiet NaN with the sign bit set.
// The top two significand bits are the integer bit and the quiet bit.
const SoftExtended kDefaultNan = soft(0xffff, 0xc000000000000000);

// Any character other than +, - and * divides, so a table entry must use one of the four signs.
SoftExtended operate(char operation, SoftExtended a, SoftExtended b) {
  switch (operation) {
    case '+':
      return a + b;
    case '-':
      return a - b;
    case '*':
      return a * b;
    default:
      return a / b;
  }
}

// Chosen by overload resolution for the values native() returns, so one table drives both types.
long double operate(char operation, long double a, long double b) {
  switch (operation) {
    case '+':
      return a + b;
    case '-':
      return a - b;
    case '*':
      return a * b;
    default:
      return a / b;
  }
}

// The last bit of 1 is worth 2^-63, so adding 2^-64 is a tie: the even significand ...00 stays,
// while ...01 goes up to ...02. Just below 1 the unit is 2^-64, so 1 - 2^-65 is a tie that goes
// back to 1. If the subtrahend is larger by its own last bit, the result is 3ffe:ffffffffffffffff,
// so bits shifted out during alignment must still count in the rounding.
TEST(SoftExtended, EdgeCasesOfTheOperations) {
  const struct {
    const char* what;
    // Exponent fields 0 and 1 share one scale, which is why 0x7fffffffffffffff plus 1 at field 0
    // gives 0x8000000000000000 at field 1 with no shift. At the other end, half a unit added to
    // the largest finite value is a tie whose even neighbour lies out of range, so the result is
    // infinity.
    SoftExtended a;
    char operation;
    // With NaN operands the result is chosen by rule: a quiet one goes before a signalling one,
    // then the larger significand wins, then the positive sign. The chosen NaN keeps its sign and
    // payload and gets its quiet bit set, so 0x8000000000001234 becomes 0xc000000000001234.
    SoftExtended b, result;
  } cases[] = {
      {"tie at the 64th bit, to even below", kOne, '+', d(0x1p-64), kOne},
      {"tie at the 64th bit, to even above", soft(0x3fff, 0x8000000000000001), '+', d(0x1p-64),
       soft(0x3fff, 0x8000000000000002)},
      {"a hair above a tie", kOne, '+', d(0x1.0000000000001p-64), soft(0x3fff, 0x8000000000000001)},
      {"a hair below a tie", kOne, '+', d(0x1.fffffffffffffp-65), kOne},
      {"tie below 1, to even", kOne, '-', d(0x1p-65), kOne},
      {"a hair above a tie below 1", kOne, '-', d(0x1.0000000000001p-65),
       soft(0x3ffe, 0xffffffffffffffff)},
      {"bits shifted out decide a near tie", kOne, '-', soft(0x3fbe, 0x8000000000000001),
       soft(0x3ffe, 0xffffffffffffffff)},
      {"exact sum", d(10.0), '+', d(2.5), d(12.5)},
      {"x - x is +0", d(5.0), '-', d(5.0), d(0.0)},
      {"-x + x is +0", d(-5.0), '+', d(5.0), d(0.0)},
      {"-0 + -0 is -0", d(-0.0), '+', d(-0.0), d(-0.0)},
      {"-0 + 0 is +0", d(-0.0), '+', d(0.0), d(0.0)},
      {"-0 - 0 is -0", d(-0.0), '-', d(0.0), d(-0.0)},
      {"x + 0 is x", d(-3.0), '+', d(0.0), d(-3.0)},
      {"0 - x is -x", d(0.0), '-', d(7.0), d(-7.0)},
      {"inf + 1", d(kInf), '+', kOne, d(kInf)},
      {"1 - inf", kOne, '-', d(kInf), d(-kInf)},
      {"inf + inf", d(kInf), '+', d(kInf), d(kInf)},
      {"inf - inf is the default NaN", d(kInf), '-', d(kInf), kDefaultNan},
      {"-inf + inf is the default NaN", d(-kInf), '+', d(kInf), kDefaultNan},
      {"largest finite plus half its unit overflows", soft(0x7ffe, 0xffffffffffffffff), '+',
       soft(0x7fbe, 0x8000000000000000), d(kInf)},
      {"subnormals add exactly", soft(0x0000, 1), '+', soft(0x0000, 1), soft(0x0000, 2)},
      {"subnormals sum to the smallest normal", soft(0x0000, 0x7fffffffffffffff), '+',
       soft(0x0000, 1), soft(0x0001, 0x8000000000000000)},
      {"subnormal difference", soft(0x0001, 0x8000000000000000), '-', soft(0x0000, 1),
       soft(0x0000, 0x7fffffffffffffff)},
      {"tie in a product, to even", d(0x1.00000001p0), '*', d(0x1.00000001p0),
       soft(0x3fff, 0x8000000100000000)},
      {"a hair above a tie in a product", d(0x1.00000001p0), '*', d(0x1.0000000100001p0),
       soft(0x3fff, 0x8000000100000801)},
      {"exact product", d(-12.5), '*', d(8.0), d(-100.0)},
      {"product beyond the largest finite", soft(0x7ffe, 0xc000000000000000), '*', d(2.0), d(kInf)},
      {"products of doubles beyond a double stay finite", d(DBL_MAX), '*', d(DBL_MAX),
       soft(0x47fe, 0xfffffffffffff000)},
      {"subnormal product rounded up by the bits below", soft(0x1fff, 0xea8ac4ba05805975), '*',
       soft(0x1fff, 0xc99231290fe8eedd), soft(0x0000, 0x5c567252376ec835)},
      {"product just above half the smallest subnormal", soft(0x20bf, 0x8000000000000001), '*',
       soft(0x1f00, 0xffffffffffffffff), soft(0x0000, 1)},
      {"product rounded up to the smallest normal", soft(0x0000, 0x7fffffffffffffff), '*',
       soft(0x3fff, 0x8000000000000001), soft(0x0001, 0x8000000000000000)},
      {"product below the smallest subnormal", soft(0x0000, 1), '*', d(0.25), d(0.0)},
      {"0 x inf is the default NaN", d(0.0), '*', d(-kInf), kDefaultNan},
      {"-0 x 5 is -0", d(-0.0), '*', d(5.0), d(-0.0)},
      {"-inf x -2 is inf", d(-kInf), '*', d(-2.0), d(kInf)},
      {"exact quotient", d(12.5), '/', d(10.0), soft(0x3fff, 0xa000000000000000)},
      {"1 / 3 rounds down", kOne, '/', d(3.0), soft(0x3ffd, 0xaaaaaaaaaaaaaaab)},
      {"2 / 3 rounds up", d(2.0), '/', d(3.0), soft(0x3ffe, 0xaaaaaaaaaaaaaaab)},
      {"negative price", d(-12.5), '/', d(10.0), soft(0xbfff, 0xa000000000000000)},
      {"quotient near float overflow", d(0x1.ffffffp127), '/', kOne,
       soft(0x407e, 0xffffff8000000000)},
      {"quotient of a tiny double", d(DBL_TRUE_MIN), '/', d(3.0), soft(0x3bcb, 0xaaaaaaaaaaaaaaab)},
      {"quotient into the subnormals", soft(0x0001, 0x8000000000000000), '/', d(3.0),
       soft(0x0000, 0x2aaaaaaaaaaaaaab)},
      {"0 / 0 is the default NaN", d(0.0), '/', d(-0.0), kDefaultNan},
      {"inf / inf is the default NaN", d(kInf), '/', d(kInf), kDefaultNan},
      {"1 / 0 is inf", kOne, '/', d(0.0), d(kInf)},
      {"-1 / 0 is -inf", d(-1.0), '/', d(0.0), d(-kInf)},
      {"1 / -0 is -inf", kOne, '/', d(-0.0), d(-kInf)},
      {"-1 / inf is -0", d(-1.0), '/', d(kInf), d(-0.0)},
      {"0 / 5 is 0", d(0.0), '/', d(5.0), d(0.0)},
      {"inf / -5 is -inf", d(kInf), '/', d(-5.0), d(-kInf)},
      {"a NaN passes on", d(kNan), '/', d(10.0), soft(0x7fff, 0xc000000000000000)},
      {"a negative NaN passes on", d(10.0), '*', d(-kNan), soft(0xffff, 0xc000000000000000)},
      {"minus a NaN keeps its sign", kOne, '-', d(-kNan), soft(0xffff, 0xc000000000000000)},
      {"a signalling NaN is quieted", soft(0x7fff, 0x8000000000001234), '+', kOne,
       soft(0x7fff, 0xc000000000001234)},
      {"a quiet NaN goes before a signalling one", soft(0x7fff, 0x8000000000005678), '+',
       soft(0xffff, 0xc000000000001234), soft(0xffff, 0xc000000000001234)},
      {"of two NaNs the larger significand", soft(0x7fff, 0xc000000000001234), '*',
       soft(0xffff, 0xc000000000005678), soft(0xffff, 0xc000000000005678)},
      {"of two equal NaNs the positive one", soft(0xffff, 0xc000000000001234), '/',
       soft(0x7fff, 0xc000000000001234), soft(0x7fff, 0xc000000000001234)},
      {"of two signalling NaNs the larger significand", soft(0xffff, 0x8000000000000001), '-',
       soft(0x7fff, 0x8000000000001234), soft(0x7fff, 0xc000000000001234)},
      {"NaN and infinity", d(kInf), '-', d(-kNan), soft(0xffff, 0xc000000000000000)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bitsOf(operate(c.operation, c.a, c.b)), bitsOf(c.result)) << c.what;
    if (kNativeIsExtended) {
      // Checks the written results themselves against the hardware, so a wrong entry in the table
      // shows up as a failure of the native line.
      EXPECT_EQ(bitsOf(operate(c.operation, native(c.a), native(c.b))), bitsOf(c.result))
          << c.what << " (native)";
    }
  }
}

TEST(SoftExtended, EdgeCasesOfTheConversions) {
  const struct {
    const char* what;
    SoftExtended value;
    // A double drops 11 of the 64 significand bits, so its unit is 0x800 and a tie ends in 0x400.
    // Ending in 0xc00 means one and a half units, which goes to the even 2, hence
    // 0x3ff0000000000002. Below the normal range fewer bits remain: 3bcd:c000000000000000 is 1.5
    // times the smallest double and also becomes 2.
    std::uint64_t toDouble;
    // A float drops 40 bits, so its ties end in 0x8000000000. For a NaN the low bits are dropped
    // in the same place: bit 40 of the signalling entry becomes the last bit of 0x7fc00001, with
    // the quiet bit added.
    std::uint32_t toFloat;
  } cases[] = {
      {"one", kOne, 0x3ff0000000000000, 0x3f800000},
      {"tie to even below, in a double", soft(0x3fff, 0x8000000000000400), 0x3ff0000000000000,
       0x3f800000},
      {"tie to even above, in a double", soft(0x3fff, 0x8000000000000c00), 0x3ff0000000000002,
       0x3f800000},
      {"a hair above a tie, in a double", soft(0x3fff, 0x8000000000000401), 0x3ff0000000000001,
       0x3f800000},
      {"a hair below a tie, in a double", soft(0x3fff, 0x80000000000003ff), 0x3ff0000000000000,
       0x3f800000},
      {"tie to even in a float", soft(0x3fff, 0x8000018000000000), 0x3ff0000030000000, 0x3f800002},
      {"a hair above a tie in a float", soft(0x3fff, 0x8000008000000001), 0x3ff0000010000000,
       0x3f800001},
      {"a hair below a tie in a float", soft(0x3fff, 0x8000007fffffffff), 0x3ff0000010000000,
       0x3f800000},
      {"rounding carries into the exponent", soft(0x3fff, 0xffffffffffffffff), 0x4000000000000000,
       0x40000000},
      {"the quotient bound overflows a float", d(0x1.ffffffp127), 0x47effffff0000000, 0x7f800000},
      {"just below the bound is FLT_MAX", soft(0x407e, 0xffffff7fffffffff), 0x47effffff0000000,
       0x7f7fffff},
      {"beyond a double", soft(0x43ff, 0xfffffffffffffc00), 0x7ff0000000000000, 0x7f800000},
      {"just below the double bound", soft(0x43fe, 0xfffffffffffffbff), 0x7fefffffffffffff,
       0x7f800000},
      {"negative overflow", soft(0xc400, 0x8000000000000000), 0xfff0000000000000, 0xff800000},
      {"the smallest double", d(DBL_TRUE_MIN), 1, 0},
      {"half the smallest double is a tie to 0", soft(0x3bcc, 0x8000000000000000), 0, 0},
      {"a hair above half the smallest double", soft(0x3bcc, 0x8000000000000001), 1, 0},
      {"a tie in the double subnormals", soft(0x3bcd, 0xc000000000000000), 2, 0},
      {"rounded up to the smallest normal double", soft(0x3c00, 0xffffffffffffffff),
       0x0010000000000000, 0},
      {"a float subnormal", soft(0x3f6b, 0xc000000000000000), 0x36b8000000000000, 3},
      {"a tie in the float subnormals", soft(0x3f6a, 0xc000000000000000), 0x36a8000000000000, 2},
      {"half the smallest float is a tie to 0", soft(0xbf69, 0x8000000000000000),
       0xb690000000000000, 0x80000000},
      {"a hair above half the smallest float", soft(0x3f69, 0x8000000000000001), 0x3690000000000000,
       1},
      {"rounded up to the smallest normal float", soft(0x3f80, 0xffffffffffffffff),
       0x3810000000000000, 0x00800000},
      {"an extended subnormal", soft(0x0000, 1), 0, 0},
      {"+0", d(0.0), 0, 0},
      {"-0", d(-0.0), 0x8000000000000000, 0x80000000},
      {"infinity", d(kInf), 0x7ff0000000000000, 0x7f800000},
      {"-infinity", d(-kInf), 0xfff0000000000000, 0xff800000},
      {"the default NaN prints as -nan", kDefaultNan, 0xfff8000000000000, 0xffc00000},
      {"a NaN keeps the top of its payload", soft(0x7fff, 0xc000000000001234), 0x7ff8000000000002,
       0x7fc00000},
      {"a signalling NaN is quieted", soft(0x7fff, 0x8000010000000000), 0x7ff8000020000000,
       0x7fc00001},
  };
  for (const auto& c : cases) {
    // Expected values are bit patterns, so the sign of a zero and the payload of a NaN are checked
    // too.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(static_cast<double>(c.value)), c.toDouble) << c.what;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(c.value)), c.toFloat) << c.what;
    if (kNativeIsExtended) {
      long double n = native(c.value);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(static_cast<double>(n)), c.toDouble) << c.what;
      EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(n)), c.toFloat) << c.what;
    }
  }
}

// Checks SoftExtended(value), and where possible the native conversion, against `expected`.
template <class Value>
void expectConverted(const char* what, Value value, SoftExtended expected) {
  // The type deduced for Value selects the constructor under test, so callers pass an exact
  // double, float or std::uint64_t.
  EXPECT_EQ(bitsOf(SoftExtended(value)), bitsOf(expected)) << what;
  if (kNativeIsExtended) {
    EXPECT_EQ(bitsOf(static_cast<long double>(value)), bitsOf(expected)) << what << " (native)";
  }
}

TEST(SoftExtended, EdgeCasesOfTheConstructors) {
  const struct {
    const char* what;
    // A double's fraction moves up 11 places below the stored integer bit: 12.5 is 1.5625 x 2^3,
    // giving 4002:c800000000000000. Subnormal doubles become normal here because the exponent
    // range is wider: 3 x 2^-1074 is 1.5 x 2^-1073, giving 3bce:c000000000000000.
    double value;
    SoftExtended expected;
  } doubles[] = {
      {"a price", 12.5, soft(0x4002, 0xc800000000000000)},
      {"a negative price", -0.01, soft(0xbff8, 0xa3d70a3d70a3d800)},
      {"the smallest double", DBL_TRUE_MIN, soft(0x3bcd, 0x8000000000000000)},
      {"a subnormal double", 0x0.0000000000003p-1022, soft(0x3bce, 0xc000000000000000)},
      {"the largest double", DBL_MAX, soft(0x43fe, 0xfffffffffffff800)},
      {"-0", -0.0, soft(0x8000, 0)},
      {"-infinity", -kInf, soft(0xffff, 0x8000000000000000)},
      {"a quiet NaN", -kNan, soft(0xffff, 0xc000000000000000)},
      {"a signalling NaN is quieted", std::bit_cast<double>(std::uint64_t{0x7ff0000000000001}),
       soft(0x7fff, 0xc000000000000800)},
  };
  for (const auto& c : doubles) expectConverted(c.what, c.value, c.expected);
  const struct {
    const char* what;
    // A float's fraction moves up 40 places, so payload 1 of the NaN ends up in bit 40, beside the
    // quiet bit that the conversion sets.
    float value;
    SoftExtended expected;
  } floats[] = {
      {"a float", 0.1f, soft(0x3ffb, 0xcccccd0000000000)},
      {"a float subnormal", std::bit_cast<float>(0x00000003u), soft(0x3f6b, 0xc000000000000000)},
      {"a float NaN", std::bit_cast<float>(0xff800001u), soft(0xffff, 0xc000010000000000)},
  };
  for (const auto& c : floats) expectConverted(c.what, c.value, c.expected);
  // 3 is 1.5 x 2^1, hence exponent field 0x4000 and the two top bits set.
  expectConverted("a count", std::uint64_t{3}, soft(0x4000, 0xc000000000000000));
  // Zero has no leading bit to normalise by and must come out with all fields zero.
  expectConverted("no count", std::uint64_t{0}, soft(0x0000, 0));
  // All 64 bits are in use, so the leading bit is worth 2^63 and the exponent field is 0x3fff + 63
  // = 0x403e, with nothing rounded.
  expectConverted("the largest count", ~std::uint64_t{0}, soft(0x403e, 0xffffffffffffffff));
}

TEST(SoftExtended, EdgeCasesOfTheComparisons) {
  const struct {
    SoftExtended a, b;
    // Exactly one of the three holds for ordered operands, and none when either is a NaN. The two
    // zeros count as equal although their bits differ.
    bool less, equal, greater;
  } cases[] = {
      {d(0.0), d(-0.0), false, true, false},
      {d(-1.0), d(0.0), true, false, false},
      {d(-2.0), d(-1.0), true, false, false},
      {soft(0x0000, 0x7fffffffffffffff), soft(0x0001, 0x8000000000000000), true, false, false},
      {soft(0x8000, 1), d(-0.0), true, false, false},
      {d(kInf), d(DBL_MAX), false, false, true},
      {d(-kInf), d(-kInf), false, true, false},
      {d(kNan), d(kNan), false, false, false},
      {d(kNan), d(1.0), false, false, false},
      {kDefaultNan, d(-kInf), false, false, false},
      {fabs(d(-3.0)), d(3.0), false, true, false},
      {fabs(d(-0x1.ffffffp127)), d(0x1.ffffffp127), false, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a < c.b, c.less) << bitsOf(c.a) << " < " << bitsOf(c.b);
    EXPECT_EQ(c.a == c.b, c.equal) << bitsOf(c.a) << " == " << bitsOf(c.b);
    // `greater` is tested as b < a, so the same operator is exercised with its operands exchanged.
    EXPECT_EQ(c.b < c.a, c.greater) << bitsOf(c.b) << " < " << bitsOf(c.a);
    if (kNativeIsExtended) {
      long double x = native(c.a), y = native(c.b);
      EXPECT_EQ(x < y, c.less);
      EXPECT_EQ(x == y, c.equal);
      EXPECT_EQ(y < x, c.greater);
    }
  }
  // Compared by bits because a NaN equals nothing, itself included: fabs must clear the sign and
  // leave the significand as it was.
  EXPECT_EQ(bitsOf(fabs(kDefaultNan)), bitsOf(soft(0x7fff, 0xc000000000000000)));
}

}  // namespace
}  // namespace stockscreen
