// The fixed-point rule written out on decimal digit strings, for the tests and the fuzz target
// that hold the formatting against it: the digits of a shortest decimal, rounded half away from
// zero at the last decimal printed, laid out with one leading zero at most.
#pragma once

#include <cstddef>
#include <string>

namespace stockscreen::testing {

// `digits` is the shortest decimal 0.d1d2...dn x 10^pointPos of a finite magnitude; `sign` is
// "-" or "". Returns the text "%.Nf" prints under the rule, N being `decimals`.
inline std::string fixedFromDigits(const std::string& sign, const std::string& digits,
                                   long pointPos, int decimals) {
  long kept = pointPos + decimals;  // digits left of the cut
  std::string whole;                // the magnitude x 10^decimals, rounded half away from zero
  if (kept <= 0) {
    whole = kept == 0 && digits[0] >= '5' ? "1" : "0";
  } else {
    for (long i = 0; i < kept; ++i) {
      whole += i < static_cast<long>(digits.size()) ? digits[static_cast<std::size_t>(i)] : '0';
    }
    if (kept < static_cast<long>(digits.size()) && digits[static_cast<std::size_t>(kept)] >= '5') {
      std::size_t i = whole.size();
      while (i > 0 && whole[i - 1] == '9') whole[--i] = '0';
      if (i == 0) {
        whole.insert(0, "1");
      } else {
        ++whole[i - 1];
      }
    }
  }
  while (whole.size() < static_cast<std::size_t>(decimals) + 1) whole.insert(0, "0");
  std::size_t start = whole.find_first_not_of('0');
  std::size_t point = whole.size() - static_cast<std::size_t>(decimals);
  if (start == std::string::npos || start >= point) start = point - 1;  // one leading zero
  std::string result = sign + whole.substr(start, point - start);
  if (decimals > 0) result += "." + whole.substr(point);
  return result;
}

}  // namespace stockscreen::testing
