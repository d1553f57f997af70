#include "eval/price_text.h"

#include <gtest/gtest.h>

#include <string>

namespace stockscreen {
namespace {

// A price text kept in 32 bits is given back byte for byte; any text that its code would not
// give back is kept whole instead.
TEST(PriceText, GivesBackEveryTextItKeepsAndKeepsTheOthersWhole) {
  const struct {
    const char* text;
    bool coded;
  } cases[] = {
      {"48.77", true},
      {"12.50", true},
      {"12.5", true},
      {"0", true},
      {"0.05", true},
      {"10", true},
      {"134217727", true},
      {"1.342177270", false},
      {"0.000000001", true},
      {"1.0000000001", false},
      {"134217728", false},
      {"012.5", false},
      {".5", false},
      {"5.", false},
      {"", false},
      {"-5", false},
      {"1.2.3", false},
      {"1e5", false},
      {" 5", false},
      {"5\r", false},
      {"Not found!", false},
      {"00", false},
      {"1234567.890", false},
      {"123456.789", true},
  };
  for (const auto& c : cases) {
    std::uint32_t code = priceTextCode(c.text);
    EXPECT_EQ(code != kWholePriceText, c.coded) << c.text;
    EXPECT_NE(code, kNoPriceText) << c.text;
    if (code == kWholePriceText) continue;
    std::string back = "left over";
    priceTextOf(code, back);
    EXPECT_EQ(back, c.text);
  }
}

}  // namespace
}  // namespace stockscreen
