// The price conversion against an independent slow reading of the same grammar: the longest
// matching prefix is found by trying every length, and strtod converts it in the C locale.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "fuzz_support.h"
#include "text/numbers.h"

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// True when the whole text is digits with an optional "." and digits (one digit at least),
// optionally followed by e or E, an optional sign and one digit at least.
bool isDecimal(const std::string& t) {
  std::size_t i = 0, digits = 0;
  while (i < t.size() && digit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && digit(t[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i == t.size()) return true;
  if (t[i] != 'e' && t[i] != 'E') return false;
  ++i;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t exponentDigits = 0;
  while (i < t.size() && digit(t[i])) ++i, ++exponentDigits;
  return exponentDigits > 0 && i == t.size();
}

bool startsWithWord(const std::string& t, const char* word) {
  if (t.size() < std::strlen(word)) return false;
  for (std::size_t i = 0; word[i]; ++i) {
    if (std::tolower(static_cast<unsigned char>(t[i])) != word[i]) return false;
  }
  return true;
}

double slowPrice(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::strchr(" \t\n\v\f\r", text[i]) && text[i] != '\0') ++i;
  double sign = 1;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) sign = text[i++] == '-' ? -1 : 1;
  std::string rest = text.substr(i);
  if (startsWithWord(rest, "inf")) return sign * std::numeric_limits<double>::infinity();
  if (startsWithWord(rest, "nan")) return std::copysign(std::nan(""), sign);
  for (std::size_t length = std::min<std::size_t>(rest.size(), 400); length > 0; --length) {
    std::string prefix = rest.substr(0, length);
    if (isDecimal(prefix)) return sign * std::strtod(prefix.c_str(), nullptr);
  }
  return 0.0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 300) return 0;  // the slow reading tries every prefix
  const std::string text(reinterpret_cast<const char*>(data), size);
  double fast = stockscreen::parsePrice(text), slow = slowPrice(text);
  bool same = std::isnan(slow) ? std::isnan(fast) : fast == slow;
  stockscreen::fuzz::check(same && std::signbit(fast) == std::signbit(slow),
                           "price conversion differs from the slow reading");
  return 0;
}
