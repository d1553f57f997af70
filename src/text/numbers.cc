// The price grammar is matched here byte by byte; only the matched digits, point and exponent
// go to std::from_chars, which rounds correctly. Words and out-of-range results are decided
// here, since from_chars leaves its value unchanged when the result does not fit a double.
#include "text/numbers.h"

#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/wide_math.h"

namespace stockscreen {

namespace {

std::size_t skipWhiteSpace(std::string_view text, std::size_t i) {
  while (i < text.size() && isWhiteSpace(text[i])) ++i;
  return i;
}

std::size_t skipDigits(std::string_view text, std::size_t i) {
  while (i < text.size() && isDigit(text[i])) ++i;
  return i;
}

// True when `word` (lower case) stands at position i of text, in any case.
bool hasWordAt(std::string_view text, std::size_t i, std::string_view word) {
  if (text.size() - i < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    char c = text[i + k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[k]) return false;
  }
  return true;
}

// Decimal exponent of the leading nonzero digit of a matched number, used only to tell an
// overflow from an underflow. The exponent is clamped, so absurdly long ones cannot wrap.
long leadingExponent(std::string_view number) {
  std::size_t intEnd = skipDigits(number, 0);
  std::size_t mantissaEnd =
      intEnd < number.size() && number[intEnd] == '.' ? skipDigits(number, intEnd + 1) : intEnd;
  long leading = 0;
  std::size_t first = number.find_first_not_of("0.");
  if (first < intEnd) {
    leading = static_cast<long>(intEnd - first) - 1;
  } else if (first < mantissaEnd) {
    leading = -static_cast<long>(first - intEnd);
  }
  long exponent = 0;
  std::size_t i = mantissaEnd + 1;  // past "e" or "E"
  bool negative = i < number.size() && number[i] == '-';
  if (i < number.size() && (number[i] == '-' || number[i] == '+')) ++i;
  for (; i < number.size(); ++i) {
    if (exponent < 1'000'000) exponent = exponent * 10 + (number[i] - '0');
  }
  return leading + (negative ? -exponent : exponent);
}

// 10^0 to 10^15: exact as integers and as doubles.
constexpr auto kPowersOfTen = [] {
  std::array<std::uint64_t, 16> powers{1};
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
  return powers;
}();

// True where every double operation rounds straight to a double; where the floating-point unit
// keeps excess precision (the x87), a quotient would be rounded twice.
constexpr bool kDoubleArithmeticIsExact = FLT_EVAL_METHOD == 0;

// The usual price: at most 15 digits in all with at most one point among them, and no
// exponent. Its digits make an integer below 2^53 and its decimals a power of ten up to 10^15,
// both exact doubles, so their one correctly rounded quotient is the price correctly rounded.
// Returns false for any other text, which goes through the whole grammar.
bool parseShortDecimal(std::string_view text, std::size_t i, double& value) {
  constexpr std::size_t kMostDigits = 15;
  std::uint64_t digits = 0;
  std::size_t count = 0, decimals = 0;
  for (; i < text.size() && isDigit(text[i]) && count <= kMostDigits; ++i, ++count) {
    digits = digits * 10 + static_cast<std::uint64_t>(text[i] - '0');
  }
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && isDigit(text[i]) && count <= kMostDigits; ++i, ++count) {
      digits = digits * 10 + static_cast<std::uint64_t>(text[i] - '0');
      ++decimals;
    }
  }
  if (count == 0 || count > kMostDigits) return false;
  if (i < text.size() && (isDigit(text[i]) || text[i] == 'e' || text[i] == 'E')) return false;
  if constexpr (kDoubleArithmeticIsExact) {
    value = static_cast<double>(digits) / static_cast<double>(kPowersOfTen[decimals]);
  } else {
    value = decimalQuotient(digits, decimals);
  }
  return true;
}

// The number of significant bits of a nonzero value.
int bitLength(std::uint64_t value) { return 64 - std::countl_zero(value); }

}  // namespace

double decimalQuotient(std::uint64_t digits, std::size_t decimals) {
  if (digits == 0) return 0.0;
  std::uint64_t power = kPowersOfTen[decimals];
  // digits * 2^shift / power lies in [2^62, 2^64), so its integer part has 63 or 64 bits: ten
  // or more below the 53 a double keeps, with the remainder telling whether anything follows.
  int shift = 63 - bitLength(digits) + bitLength(power);
  std::uint64_t high = shift >= 64 ? digits << (shift - 64) : digits >> (64 - shift);
  std::uint64_t low = shift >= 64 ? 0 : digits << shift;
  std::uint64_t remainder = 0;
  std::uint64_t quotient = platform::divideWide(high, low, power, remainder);
  if ((quotient >> 63) == 0) {
    quotient <<= 1;
    ++shift;
  }
  quotient |= remainder != 0 ? 1 : 0;  // far below the rounding bit: stands for what follows
  // Round the 64 bits to 53, to nearest with ties to even.
  std::uint64_t significand = quotient >> 11;
  std::uint64_t dropped = quotient & 0x7ff;
  if (dropped > 0x400 || (dropped == 0x400 && (significand & 1) != 0)) ++significand;
  return std::ldexp(static_cast<double>(significand), 11 - shift);
}

std::uint32_t parseWholeNumber(std::string_view text) {
  std::size_t i = skipWhiteSpace(text, 0);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint32_t value = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
  }
  return negative ? 0u - value : value;
}

double parsePrice(std::string_view text) {
  std::size_t i = skipWhiteSpace(text, 0);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const double sign = negative ? -1.0 : 1.0;
  if (double value; parseShortDecimal(text, i, value)) return sign * value;

  if (hasWordAt(text, i, "inf")) return sign * std::numeric_limits<double>::infinity();
  if (hasWordAt(text, i, "nan")) {
    return std::copysign(std::numeric_limits<double>::quiet_NaN(), sign);
  }

  std::size_t start = i;
  std::size_t intEnd = skipDigits(text, start);
  std::size_t end = intEnd;
  if (end < text.size() && text[end] == '.') end = skipDigits(text, end + 1);
  if (end - start == (end > intEnd ? 1u : 0u)) return 0.0;  // no digit: "", "." or a lone sign

  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    std::size_t e = end + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    std::size_t expEnd = skipDigits(text, e);
    if (expEnd > e) end = expEnd;
  }

  std::string_view number = text.substr(start, end - start);
  double value = 0.0;
  auto result = std::from_chars(number.data(), number.data() + number.size(), value,
                                std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    value = leadingExponent(number) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return sign * value;
}

}  // namespace stockscreen
