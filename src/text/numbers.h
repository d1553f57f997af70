// Conversions of text to numbers: whole numbers (dates and the argument), which wrap around in
// 32 bits, and prices, which follow a fixed decimal grammar with correct rounding to a double.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace stockscreen {

// White space is tab, LF, VT, FF, CR and space; blank is tab and space only.
inline bool isWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool isBlank(char c) { return c == ' ' || c == '\t'; }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Skips leading white space, takes one optional sign and the decimal digits that follow,
// accumulating in unsigned 32-bit arithmetic that wraps; a minus negates, no digits give 0.
std::uint32_t parseWholeNumber(std::string_view text);

// Converts a price text: leading white space, one optional sign, then the longest prefix of
// digits with an optional "." and more digits (one digit at least), optionally followed by
// "e" or "E", an optional sign and digits; or INFINITY, INF or NAN in any case. Anything else
// gives +0. Out-of-range values give infinity or zero with their sign.
double parsePrice(std::string_view text);

// digits / 10^decimals correctly rounded to a double by integer arithmetic alone, for digits
// below 2^53 and at most 15 decimals: the short prices where the floating-point unit keeps more
// precision than a double and so would round their quotient twice.
double decimalQuotient(std::uint64_t digits, std::size_t decimals);

}  // namespace stockscreen
