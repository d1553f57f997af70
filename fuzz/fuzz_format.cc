// The fixed-point formatting against an independent reading: the shortest decimal is found from
// the exact expansion that printf gives, and rounded half away from zero with digit-string
// arithmetic.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fixed_rule.h"
#include "fuzz_support.h"
#include "text/format.h"

namespace {

// The shortest decimal that converts back to `magnitude`, found from its exact expansion: for
// each length, the two nearest candidates are tried, and of those that convert back the one
// nearer the exact value is taken (on a tie the even one). Returns the digits; the value is
// 0.digits x 10^pointPos.
std::string shortestDigits(double magnitude, long& pointPos) {
  static char exact[1024];
  std::snprintf(exact, sizeof exact, "%.780e", magnitude);
  std::string all;
  const char* p = exact;
  for (; *p != 'e'; ++p) {
    if (*p != '.') all += *p;
  }
  long exponent = std::strtol(p + 1, nullptr, 10);
  for (std::size_t length = 1; length <= 17; ++length) {
    std::string down = all.substr(0, length), up = down;
    long upExponent = exponent;
    std::size_t i = up.size();
    while (i > 0 && up[i - 1] == '9') up[--i] = '0';
    if (i == 0) {
      up.insert(0, "1");
      up.pop_back();
      ++upExponent;
    } else {
      ++up[i - 1];
    }
    auto convertsBack = [&](const std::string& digits, long e) {
      std::string text = digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(e);
      return std::strtod(text.c_str(), nullptr) == magnitude;
    };
    bool downOk = convertsBack(down, exponent), upOk = convertsBack(up, upExponent);
    if (!downOk && !upOk) continue;
    std::string rest = all.substr(length);
    std::string half = "5" + std::string(rest.size() - 1, '0');
    bool takeUp =
        upOk && (!downOk || rest > half || (rest == half && (down.back() - '0') % 2 == 1));
    pointPos = (takeUp ? upExponent : exponent) + 1;
    return takeUp ? up : down;
  }
  stockscreen::fuzz::fail("no shortest decimal");
}

std::string expectedFixed(double value, int decimals) {
  std::string sign = std::signbit(value) ? "-" : "";
  if (std::isnan(value)) return sign + "nan";
  if (std::isinf(value)) return sign + "infinity";
  long pointPos = 0;
  std::string digits = value == 0 ? std::string("0") : shortestDigits(std::fabs(value), pointPos);
  if (value == 0) pointPos = 1;
  return stockscreen::testing::fixedFromDigits(sign, digits, pointPos, decimals);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 9) return 0;
  double value;
  std::memcpy(&value, data, 8);
  int decimals = data[8] % 7;
  int width = (data[8] / 7) % 20;
  char out[stockscreen::kFormatBufferBytes];
  std::string actual(out, stockscreen::formatFixed(out, value, width, decimals));
  std::string expected = expectedFixed(value, decimals);
  if (expected.size() < static_cast<std::size_t>(width)) {
    expected.insert(0, static_cast<std::size_t>(width) - expected.size(), ' ');
  }
  stockscreen::fuzz::check(actual == expected, "fixed-point formatting differs");
  return 0;
}
