#include "text/format.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "fixed_rule.h"

namespace stockscreen {
namespace {

std::string fixed(double value, int width, int decimals) {
  char out[kFormatBufferBytes];
  return std::string(out, formatFixed(out, value, width, decimals));
}

TEST(FixedFormat, RoundsTheShortestDecimalHalfAwayFromZero) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double value;
    int width, decimals;
    const char* text;
  } cases[] = {
      {12.5, 10, 2, "     12.50"},
      {12.125, 11, 3, "     12.125"},
      {12.1234, 12, 4, "     12.1234"},
      {12.12345, 12, 4, "     12.1235"},
      {1.005, 10, 2, "      1.01"},  // binary value is below 1.005; printf gives 1.00
      {2.675, 10, 2, "      2.68"},
      {-2.675, 10, 2, "     -2.68"},
      {0.005, 10, 2, "      0.01"},
      {0.0049, 10, 2, "      0.00"},
      {9.995, 10, 2, "     10.00"},
      {999.99995, 12, 4, "   1000.0000"},
      {125.0, 13, 4, "     125.0000"},
      {0.0, 10, 2, "      0.00"},
      {-0.0, 10, 2, "     -0.00"},
      {-0.001, 10, 2, "     -0.00"},
      {-0.005, 10, 2, "     -0.01"},
      {5e-324, 12, 4, "      0.0000"},
      {1e-5, 13, 4, "       0.0000"},
      {99999999.99995, 13, 4, "100000000.0000"},
      {1e20, 10, 2, "100000000000000000000.00"},
      {123456.789, 11, 3, " 123456.789"},
      {inf, 13, 4, "     infinity"},
      {-inf, 13, 4, "    -infinity"},
      {nan, 13, 4, "          nan"},
      {-nan, 10, 2, "      -nan"},
      {inf, 5, 2, "infinity"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fixed(c.value, c.width, c.decimals), c.text) << c.value;
  }
  EXPECT_EQ(fixed(1e300, 0, 2), "1" + std::string(300, '0') + ".00");
  // The shortest decimal is not always the 16 digits nearest the binary value (those end in 2
  // here and do not convert back).
  EXPECT_EQ(fixed(5.282945311356653e269, 0, 4),
            "5282945311356653" + std::string(254, '0') + ".0000");
}

// The rule on the digits of to_chars' shortest form.
std::string referenceFixed(double value, int decimals) {
  std::string sign = std::signbit(value) ? "-" : "";
  char text[64];
  *std::to_chars(text, text + sizeof text - 1, std::fabs(value), std::chars_format::scientific)
       .ptr = '\0';
  std::string digits;
  const char* p = text;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits += *p;
  }
  long pointPos = std::strtol(p + 1, nullptr, 10) + 1;
  return testing::fixedFromDigits(sign, digits, pointPos, decimals);
}

// Prices, key numbers and their neighbours, where the short way for the usual magnitudes
// applies and where it just stops applying, against the rule written out.
TEST(FixedFormat, AgreesWithTheRuleOnUsualMagnitudes) {
  std::mt19937_64 random(5);
  auto check = [](double value, int decimals) {
    ASSERT_EQ(fixed(value, 0, decimals), referenceFixed(value, decimals))
        << value << " with " << decimals;
  };
  const double powers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  for (int i = 0; i < 20000; ++i) {
    int decimals = static_cast<int>(random() % 7);
    // A decimal of up to 16 digits with up to nine decimals, beyond prices and key numbers.
    double decimal = static_cast<double>((random() % 10'000'000'000'000'000) >> random() % 40) /
                     powers[random() % 10];
    check(random() % 2 ? -decimal : decimal, decimals);
    // A float's change plus 100, as the ranking key's number is.
    auto change = static_cast<float>(static_cast<double>(random() % 4'000'000) / 1e4 - 200);
    check(static_cast<double>(change) + 100.0, 4);
    // Next to where the scaled value reaches 2^40, to a power of ten, and to a decimal.
    double near[] = {0x1p40 / powers[decimals], powers[random() % 10], decimal};
    double value = near[random() % 3];
    for (int step = static_cast<int>(random() % 4); step > 0; --step) {
      value = std::nextafter(value, random() % 2 ? 0.0 : 1e300);
    }
    check(value, decimals);
  }
}

TEST(FormatText, PadsEachConversionAndNeverCuts) {
  char out[kFormatBufferBytes];
  auto format = [&](std::size_t length) { return std::string(out, length); };
  EXPECT_EQ(format(formatText(out, sizeof out, "%-10s|", "ABC")), "ABC       |");
  EXPECT_EQ(format(formatText(out, sizeof out, "%-10s|", "ABCDEFGHIJKL")), "ABCDEFGHIJKL|");
  EXPECT_EQ(format(formatText(out, sizeof out, "%s in %s\n", "a", "b")), "a in b\n");
  EXPECT_EQ(format(formatText(out, sizeof out, "%8u|%8u", 5u, 123456789u)), "       5|123456789");
  EXPECT_EQ(format(formatText(out, sizeof out, "%04u %04u %04u", 2u, 21u, 12345u)),
            "0002 0021 12345");
  EXPECT_EQ(format(formatText(out, sizeof out, "%08u|%08u", 0u, 19980325u)), "00000000|19980325");
  EXPECT_EQ(format(formatText(out, sizeof out, "%u", 4294967295u)), "4294967295");
  EXPECT_EQ(format(formatText(out, sizeof out, "%1c%1c%13.4f", 'A', 'J', 125.0)),
            "AJ     125.0000");
  EXPECT_EQ(format(formatText(out, sizeof out, "%1c%1c", 0, 'N')), std::string("\0N", 2));
  EXPECT_EQ(format(formatText(out, sizeof out, "%-10s%-20s%10.2f\n", "ABN", "ABN AMRO", 45.6)),
            "ABN       ABN AMRO                 45.60\n");
  EXPECT_EQ(formatText(out, 4, "%s", "abcdefgh"), 4u);
}

}  // namespace
}  // namespace stockscreen
