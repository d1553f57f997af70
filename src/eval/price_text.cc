// A price text's code: its digits (below 2^27) shifted left by four, and its decimals (at most
// nine) in the low four bits; a text of a point is given back with at least one digit before
// it, so that leading zeros beyond that one are kept whole.
#include "eval/price_text.h"

namespace stockscreen {

namespace {

constexpr std::uint32_t kMostDigits = 1u << 27;
constexpr std::size_t kMostDecimals = 9;

}  // namespace

std::uint32_t priceTextCode(std::string_view text) {
  if (text.empty() || text.size() > 12) return kWholePriceText;
  std::uint32_t digits = 0;
  std::size_t point = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '.' && point == std::string_view::npos) {
      point = i;
      continue;
    }
    if (c < '0' || c > '9') return kWholePriceText;
    digits = digits * 10 + static_cast<std::uint32_t>(c - '0');
    if (digits >= kMostDigits) return kWholePriceText;
  }
  // The code gives back one digit before the point at least, and no zero before another.
  const std::size_t whole = point == std::string_view::npos ? text.size() : point;
  const std::size_t decimals = text.size() - whole - (point == std::string_view::npos ? 0 : 1);
  if (whole == 0 || (whole > 1 && text[0] == '0') || decimals > kMostDecimals ||
      (point != std::string_view::npos && decimals == 0)) {
    return kWholePriceText;
  }
  return digits << 4 | static_cast<std::uint32_t>(decimals);
}

void priceTextOf(std::uint32_t code, std::string& out) {
  const std::size_t decimals = code & 0xf;
  char digits[16];
  std::size_t count = 0;
  for (std::uint32_t rest = code >> 4; rest != 0 || count <= decimals; rest /= 10) {
    digits[count++] = static_cast<char>('0' + rest % 10);
  }
  out.clear();
  while (count > decimals) out += digits[--count];
  if (decimals > 0) out += '.';
  while (count > 0) out += digits[--count];
}

}  // namespace stockscreen
