// The two-word product and quotient of the software extended type computed from 32-bit halves,
// checked against the 128-bit integer on ten million operands each where the compiler has one,
// against a table of edge cases written out, and the quotient against the product everywhere.
#include "platform/wide_math.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace stockscreen::platform {
namespace {

// Ten million operands per helper in optimised builds; a fifth of that in builds without
// NDEBUG or with the sanitizers.
#if defined(NDEBUG) && !defined(STOCKSCREEN_SANITIZED) && !defined(__SANITIZE_ADDRESS__)
constexpr long kOperands = 10'000'000;
#else
constexpr long kOperands = 2'000'000;
#endif

// splitmix64: a fixed sequence, so a failure repeats.
struct Random {
  std::uint64_t state = 0x5eed'1234'abcd'0042;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
  }
  // A word of random length, often with long runs of ones or zeros at either end, which is
  // where the carries and the corrections of a digit estimate happen.
  std::uint64_t word() {
    std::uint64_t x = next();
    switch (next() % 8) {
      case 0:
        return x >> (next() % 64);
      case 1:
        return x | (~std::uint64_t{0} << (next() % 64));
      case 2:
        return x | (~std::uint64_t{0} >> (next() % 64));
      case 3:
        return x & (~std::uint64_t{0} << (next() % 64));
      case 4:
        return ~std::uint64_t{0} - (next() % 4);
      case 5:
        return (std::uint64_t{1} << (next() % 64)) + (next() % 3) - 1;
      default:
        return x;
    }
  }
  std::uint64_t divisor() {
    std::uint64_t d = word();
    return d == 0 ? 1 : d;
  }
};

struct Division {
  std::uint64_t high, low, divisor;
};

Division randomDivision(Random& random) {
  std::uint64_t divisor = random.divisor();
  std::uint64_t high = random.word() % divisor;
  if (random.next() % 4 == 0) high = divisor - 1;  // the largest quotients
  return {high, random.word(), divisor};
}

TEST(WideMath, ProductInHalvesMatchesTheWideInteger) {
#if defined(__SIZEOF_INT128__)
  Random random;
  for (long i = 0; i < kOperands; ++i) {
    std::uint64_t a = random.word(), b = random.word();
    std::uint64_t high = 0, low = 0, wideHigh = 0, wideLow = 0;
    multiplyWideInHalves(a, b, high, low);
    multiplyWideNatively(a, b, wideHigh, wideLow);
    ASSERT_EQ(high, wideHigh) << a << " * " << b;
    ASSERT_EQ(low, wideLow) << a << " * " << b;
  }
#else
  GTEST_SKIP() << "no 128-bit integer here";
#endif
}

TEST(WideMath, QuotientInHalvesMatchesTheWideInteger) {
#if defined(__SIZEOF_INT128__)
  Random random;
  for (long i = 0; i < kOperands; ++i) {
    Division d = randomDivision(random);
    std::uint64_t remainder = 0, wideRemainder = 0;
    std::uint64_t quotient = divideWideInHalves(d.high, d.low, d.divisor, remainder);
    std::uint64_t wide = divideWideNatively(d.high, d.low, d.divisor, wideRemainder);
    ASSERT_EQ(quotient, wide) << d.high << ":" << d.low << " / " << d.divisor;
    ASSERT_EQ(remainder, wideRemainder) << d.high << ":" << d.low << " / " << d.divisor;
  }
#else
  GTEST_SKIP() << "no 128-bit integer here";
#endif
}

// Without the wide integer: quotient * divisor + remainder gives back the dividend, with the
// remainder below the divisor, which only the right quotient and remainder do.
TEST(WideMath, QuotientInHalvesTimesTheDivisorGivesTheDividend) {
  Random random;
  for (long i = 0; i < kOperands / 10; ++i) {
    Division d = randomDivision(random);
    std::uint64_t remainder = 0, high = 0, low = 0;
    std::uint64_t quotient = divideWideInHalves(d.high, d.low, d.divisor, remainder);
    multiplyWideInHalves(quotient, d.divisor, high, low);
    low += remainder;
    high += low < remainder ? 1 : 0;
    ASSERT_LT(remainder, d.divisor);
    ASSERT_EQ(high, d.high) << d.high << ":" << d.low << " / " << d.divisor;
    ASSERT_EQ(low, d.low) << d.high << ":" << d.low << " / " << d.divisor;
  }
}

TEST(WideMath, EdgeCasesInHalves) {
  constexpr std::uint64_t kMax = ~std::uint64_t{0}, kTop = std::uint64_t{1} << 63;
  const struct {
    std::uint64_t a, b, high, low;
  } products[] = {
      {0, kMax, 0, 0},
      {1, kMax, 0, kMax},
      {kMax, kMax, kMax - 1, 1},
      {kTop, kTop, std::uint64_t{1} << 62, 0},
      {0xffffffff, 0xffffffff, 0, 0xfffffffe00000001},
      {0x100000000, 0x100000000, 1, 0},
      {0x123456789abcdef0, 0x0fedcba987654321, 0x0121fa00ad77d742, 0x2236d88fe5618cf0},
  };
  for (const auto& p : products) {
    std::uint64_t high = 0, low = 0;
    multiplyWideInHalves(p.a, p.b, high, low);
    EXPECT_EQ(high, p.high) << p.a << " * " << p.b;
    EXPECT_EQ(low, p.low) << p.a << " * " << p.b;
  }
  const struct {
    std::uint64_t high, low, divisor, quotient, remainder;
  } quotients[] = {
      {0, 0, 1, 0, 0},
      {0, kMax, 1, kMax, 0},
      {kMax - 1, kMax, kMax, kMax, kMax - 1},
      {kTop - 1, 0, kTop, kMax - 1, 0},
      {kTop - 1, kMax, kTop, kMax, kTop - 1},
      {1, 0, 3, 0x5555555555555555, 1},
      {0xffffffff, 0xffffffffffffffff, 0x100000000, kMax, 0xffffffff},
      {0x7fffffff, 0xffffffff00000000, 0x80000000ffffffff, 0xfffffffe, 0x1fffffffe},
      // The first digit's estimate is two too large and corrected twice.
      {0x80000000d8a064de, 0xffffffff08d6af57, 0x80000000d8a064df, kMax, 0x7fffffffe1771436},
  };
  for (const auto& q : quotients) {
    std::uint64_t remainder = 0;
    EXPECT_EQ(divideWideInHalves(q.high, q.low, q.divisor, remainder), q.quotient)
        << q.high << ":" << q.low << " / " << q.divisor;
    EXPECT_EQ(remainder, q.remainder) << q.high << ":" << q.low << " / " << q.divisor;
  }
}

}  // namespace
}  // namespace stockscreen::platform
