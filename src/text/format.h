// Formatting of the console messages, the ranking keys and the report lines with the few
// printf conversions they use ("%s", "%-10s", "%8u", "%04u", "%08u", "%1c", "%13.4f" and the
// like), each padded to its width and never cut. Numbers go through formatFixed, not printf.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace stockscreen {

// A buffer wide enough for any message, key or report line: texts come from reads of at most
// 127 bytes and the widest fixed-point number has 309 integer digits.
inline constexpr std::size_t kFormatBufferBytes = 1024;

// Writes `value` with `decimals` decimals into out (at least kFormatBufferBytes long), right-
// aligned in `width`, and returns the length. The digits are those of the shortest decimal that
// converts back to `value`, rounded half away from zero; the minus sign follows the sign bit;
// infinity and not-a-number print as "infinity" and "nan" without decimals.
std::size_t formatFixed(char* out, double value, int width, int decimals);

// The digits formatFixed() writes for `value` with `decimals` decimals, as one whole number (the
// value in units of its last decimal), for the usual values that need no search of their
// shortest decimal: true then, false for all others, which include every value with its sign
// bit set.
bool fixedDigits(double value, int decimals, std::uint64_t& digits);

// Formats like snprintf for the conversions s, u, c and f with the flags "-" and "0", a width
// and a precision; "%1c" writes exactly one byte, a zero byte too. Returns the length; output
// beyond `capacity` is dropped. `out` is not terminated.
std::size_t formatText(char* out, std::size_t capacity, const char* format, ...);
std::size_t vformatText(char* out, std::size_t capacity, const char* format, va_list args);

}  // namespace stockscreen
