// SoftExtended against the native 80-bit long double from raw bytes. The first byte picks how
// the rest is read: two 80-bit values (10 bytes each, put in canonical form), two doubles, two
// floats, or two price texts split at the first comma. Both operands go through every
// operation in both types, the four results once more with each other, and price texts also
// through the change, the key number and a group's sum and average.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "eval/extended.h"
#include "eval/performance.h"
#include "fuzz_support.h"
#include "text/numbers.h"

namespace {

using stockscreen::SoftExtended;
using stockscreen::fuzz::check;

constexpr bool kNativeIsExtended = LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384;

long double native(SoftExtended x) {
  long double n = 0;
  std::memcpy(&n, &x.significand, 8);
  std::memcpy(reinterpret_cast<char*>(&n) + 8, &x.signExponent, 2);
  return n;
}

bool sameBits(SoftExtended x, long double n) {
  SoftExtended bits;
  std::memcpy(&bits.significand, &n, 8);
  std::memcpy(&bits.signExponent, reinterpret_cast<const char*>(&n) + 8, 2);
  return bits.significand == x.significand && bits.signExponent == x.signExponent;
}

template <class To, class From>
To bitsOf(From value) {
  To bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

template <class T>
T read(const std::uint8_t* data) {
  T value;
  std::memcpy(&value, data, sizeof value);
  return value;
}

// A double or float as SoftExtended, checked against the native conversion.
template <class Number>
SoftExtended converted(Number value) {
  SoftExtended x(value);
  check(sameBits(x, static_cast<long double>(value)), "conversion to extended differs");
  return x;
}

SoftExtended readExtended(const std::uint8_t* data) {
  SoftExtended x;
  std::memcpy(&x.significand, data, 8);
  std::memcpy(&x.signExponent, data + 8, 2);
  constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
  if ((x.signExponent & 0x7fff) == 0) {
    x.significand &= ~kIntegerBit;
  } else {
    x.significand |= kIntegerBit;
  }
  return x;
}

// Rounds both ways to double and float, and compares the two types' answers to <, == and fabs.
void checkConversions(SoftExtended a, SoftExtended b) {
  long double x = native(a), y = native(b);
  check(bitsOf<std::uint64_t>(static_cast<double>(a)) ==
            bitsOf<std::uint64_t>(static_cast<double>(x)),
        "rounding to a double differs");
  check(
      bitsOf<std::uint32_t>(static_cast<float>(a)) == bitsOf<std::uint32_t>(static_cast<float>(x)),
      "rounding to a float differs");
  check((a < b) == (x < y) && (b < a) == (y < x) && (a == b) == (x == y), "comparisons differ");
  check(sameBits(fabs(a), std::fabs(x)), "fabs differs");
}

// Runs the four operations on a and b in both types and returns their results in `results`.
void checkOperations(SoftExtended a, SoftExtended b, SoftExtended (&results)[4]) {
  long double x = native(a), y = native(b);
  results[0] = a + b;
  results[1] = a - b;
  results[2] = a * b;
  results[3] = a / b;
  check(sameBits(results[0], x + y), "sum differs");
  check(sameBits(results[1], x - y), "difference differs");
  check(sameBits(results[2], x * y), "product differs");
  check(sameBits(results[3], x / y), "quotient differs");
  checkConversions(a, b);
  checkConversions(b, a);
}

void checkPrices(std::string_view target, std::string_view reference, std::size_t count) {
  using namespace stockscreen;
  double t = parsePrice(target), r = parsePrice(reference);
  float nativeChange = 0, softChange = 0;
  bool nativeRanked = computeChangeIn<long double>(t, r, nativeChange);
  bool softRanked = computeChangeIn<SoftExtended>(t, r, softChange);
  check(nativeRanked == softRanked &&
            bitsOf<std::uint32_t>(nativeChange) == bitsOf<std::uint32_t>(softChange),
        "change differs");
  check(bitsOf<std::uint64_t>(keyValueIn<long double>(softChange)) ==
            bitsOf<std::uint64_t>(keyValueIn<SoftExtended>(softChange)),
        "key number differs");
  float sum = static_cast<float>(t);
  float nativeSum = groupSumIn<long double>(sum, softChange);
  check(bitsOf<std::uint32_t>(nativeSum) ==
            bitsOf<std::uint32_t>(groupSumIn<SoftExtended>(sum, softChange)),
        "group sum differs");
  check(bitsOf<std::uint32_t>(groupAverageIn<long double>(nativeSum, count)) ==
            bitsOf<std::uint32_t>(groupAverageIn<SoftExtended>(nativeSum, count)),
        "group average differs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!kNativeIsExtended || size < 1) return 0;
  const std::uint8_t* rest = data + 1;
  std::size_t length = size - 1;
  SoftExtended a, b;
  switch (data[0] % 4) {
    case 0:
      if (length < 20) return 0;
      a = readExtended(rest);
      b = readExtended(rest + 10);
      break;
    case 1:
      if (length < 16) return 0;
      a = converted(read<double>(rest));
      b = converted(read<double>(rest + 8));
      break;
    case 2:
      if (length < 8) return 0;
      a = converted(read<float>(rest));
      b = converted(read<float>(rest + 4));
      break;
    default: {
      std::string_view text(reinterpret_cast<const char*>(rest), length);
      std::size_t comma = text.find(',');
      if (comma == std::string_view::npos || text.size() > 200) return 0;
      checkPrices(text.substr(0, comma), text.substr(comma + 1), 1 + data[0] / 4);
      a = converted(stockscreen::parsePrice(text.substr(0, comma)));
      b = converted(stockscreen::parsePrice(text.substr(comma + 1)));
    }
  }
  SoftExtended first[4], second[4], third[4];
  checkOperations(a, b, first);
  checkOperations(first[0], first[3], second);
  checkOperations(first[2], first[1], third);
  return 0;
}
