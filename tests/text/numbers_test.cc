#include "text/numbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <regex>
#include <string>

namespace stockscreen {
namespace {

TEST(WholeNumber, ConvertsAndWrapsIn32Bits) {
  const struct {
    std::string_view text;
    std::uint32_t value;
  } cases[] = {
      {"19980105", 19980105u},
      {" \t\n19980105\n", 19980105u},
      {"+42", 42u},
      {"-1", 4294967295u},
      {"1998-01-05", 1998u},
      {"", 0u},
      {"abc", 0u},
      {"- 5", 0u},
      {"4294967296", 0u},
      {"4294967297", 1u},
      {"99999999999", 1215752191u},
  };
  for (const auto& c : cases) EXPECT_EQ(parseWholeNumber(c.text), c.value) << c.text;
}

// Bit-exact comparison that also tells -0 from +0 and compares NaN by sign.
void expectSameDouble(double actual, double expected, std::string_view text) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << text;
  } else {
    EXPECT_EQ(actual, expected) << text;
  }
  EXPECT_EQ(std::signbit(actual), std::signbit(expected)) << text;
}

TEST(PriceConversion, FollowsTheGrammar) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    std::string_view text;
    double value;
  } cases[] = {
      {"45.60", 45.6},
      {"45.60\n", 45.6},
      {" \t\v\f\r\n12.5", 12.5},
      {"+3", 3.0},
      {"-3", -3.0},
      {"5.", 5.0},
      {".5", 0.5},
      {".", 0.0},
      {"", 0.0},
      {"-", 0.0},
      {"+", 0.0},
      {"-.", 0.0},
      {"-x", 0.0},
      {"-0", -0.0},
      {"1e5", 1e5},
      {"1E+5", 1e5},
      {"2.5e-3", 2.5e-3},
      {"1e", 1.0},
      {"1e+", 1.0},
      {"1e-x", 1.0},
      {"0x10", 0.0},
      {"1,5", 1.0},
      {"1.2.3", 1.2},
      {"12abc", 12.0},
      {"--5", 0.0},
      {"inf", inf},
      {"INF", inf},
      {"-Infinity", -inf},
      {"iNfInItY", inf},
      {"infinit", inf},
      {"in", 0.0},
      {"NaN", nan},
      {"-nan", -nan},
      {"nan(123)", nan},
      {"1e400", inf},
      {"-1e400", -inf},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"0e99999999999999999999", 0.0},
      {"1e99999999999999999999", inf},
      {"1e-99999999999999999999", 0.0},
      {"4.9e-324", 4.9406564584124654e-324},
      {"2.4703282292062328e-324", 4.9406564584124654e-324},
      {"2.4703282292062327e-324", 0.0},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"1.7976931348623159e308", inf},
      {"0.000000000000000000000000000000001e-300", 0.0},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      // Fifteen digits take the short way, sixteen and an exponent the whole grammar.
      {"999999999999999", 999999999999999.0},
      {"99999999999999.9", 99999999999999.9},
      {"0.00000000000001", 1e-14},
      {"0.000000000000001", 1e-15},
      {"9007199254740993", 9007199254740992.0},
      {"12.5e1", 125.0},
      {"12.50000000000000001", 12.5},
  };
  for (const auto& c : cases) expectSameDouble(parsePrice(c.text), c.value, c.text);
}

// The conversion as the grammar states it, written independently: a regular expression finds
// the number, the sign is applied here, and strtod only rounds the well-formed unsigned decimal
// it is given, which glibc and MinGW-w64 both do correctly. A text without digits is +0 whatever
// its sign; C libraries differ there (one gives -0 for "-e").
double referencePrice(const std::string& text) {
  static const std::regex number(R"(^[ \t\n\v\f\r]*([+-]?)((\d+\.?\d*|\.\d+)([eE][+-]?\d+)?))");
  std::smatch match;
  if (!std::regex_search(text, match, number)) return 0.0;
  double magnitude = std::strtod(match[2].str().c_str(), nullptr);
  return match[1] == "-" ? -magnitude : magnitude;
}

// On texts that hold only the grammar's digits, point, exponent and signs the conversion
// agrees with the reference bit for bit.
TEST(PriceConversion, AgreesWithAReferenceOnGrammarTexts) {
  std::mt19937 random(7);
  const std::string pieces[] = {"0", "1", "9", "5", "000", "999999", ".", "e", "e-", "e+", "-"};
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    int count = 1 + static_cast<int>(random() % 8);
    for (int k = 0; k < count; ++k) text += pieces[random() % std::size(pieces)];
    if (random() % 4 == 0) text += std::to_string(random() % 400);
    expectSameDouble(parsePrice(text), referencePrice(text), text);
  }
}

// Prices of up to 17 digits with the point anywhere, the usual shape, agree with the reference
// bit for bit on both sides of the 15 digits that the short conversion takes.
TEST(PriceConversion, AgreesWithAReferenceOnPlainDecimals) {
  std::mt19937 random(11);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    int digits = 1 + static_cast<int>(random() % 17);
    for (int k = 0; k < digits; ++k) text += static_cast<char>('0' + random() % 10);
    std::size_t point = random() % (text.size() + 2);
    if (point <= text.size()) text.insert(point, ".");
    if (random() % 8 == 0) text.insert(0, "-");
    expectSameDouble(parsePrice(text), referencePrice(text), text);
  }
}

// Short prices whose quotient lies so near the midpoint of two doubles that rounding it first
// to the x87's 64 bits and then to 53 stores the neighbour; each converts to the correctly
// rounded double, with any number of trailing zeros, on every processor.
TEST(PriceConversion, RoundsShortPricesOnceOnEveryProcessor) {
  const struct {
    std::string_view text;
    std::uint64_t bits;
  } cases[] = {
      {"731673.510037", 0x41265433052391d5},    {"731673.5100370000", 0x41265433052391d5},
      {"36.0418464453256", 0x4042055b396d104b}, {"1.28608347529", 0x3ff493cc4424bec5},
      {"396.705583120", 0x4078cb4a11869027},    {"7.5978869510", 0x401e643c7a150029},
      {"792.291734116952", 0x4088c25578b25b7d}, {"-20.1747273466507", 0xc0342cbaee6f94e5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(parsePrice(c.text)), c.bits) << c.text;
  }
}

// The integer quotient of the short prices agrees with the reference bit for bit on random
// digits and decimals, the decimal point anywhere among fifteen digits.
TEST(PriceConversion, DecimalQuotientIsCorrectlyRounded) {
  std::mt19937_64 random(13);
  for (int i = 0; i < 200000; ++i) {
    std::uint64_t digits = random() % 1'000'000'000'000'000;
    if (i % 4 == 0) digits >>= random() % 50;
    std::size_t decimals = random() % 16;
    std::string text = std::to_string(digits);
    text.insert(0, decimals + 1 > text.size() ? decimals + 1 - text.size() : 0, '0');
    text.insert(text.size() - decimals, ".");
    expectSameDouble(decimalQuotient(digits, decimals), referencePrice(text), text);
  }
}

}  // namespace
}  // namespace stockscreen
