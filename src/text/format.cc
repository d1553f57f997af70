// Fixed-point formatting works on the decimal digits of std::to_chars' shortest form: the
// digits are laid out around the decimal point, rounded at the last printed decimal, and only
// then padded; prices and key numbers, whose rounding the scaled value already decides, skip
// the digit search. formatText walks the format once and pads each conversion itself.
#include "text/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>

namespace stockscreen {

namespace {

// The shortest decimal form of a finite, nonnegative double: value = 0.d1d2...dn x 10^pointPos.
struct Decimal {
  char digits[32];
  int count;
  int pointPos;  // number of digits before the decimal point; may be negative or beyond count
};

Decimal shortestDecimal(double magnitude) {
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific);
  Decimal d{};
  const char* p = text;
  for (; p != result.ptr && *p != 'e'; ++p) {
    if (*p != '.') d.digits[d.count++] = *p;
  }
  // to_chars writes "e+NN" or "e-NN"; from_chars takes no "+".
  int exponent = 0;
  std::from_chars(p + (p[1] == '+' ? 2 : 1), result.ptr, exponent);
  d.pointPos = exponent + 1;
  return d;
}

// Writes `text` right-aligned in `width` at out, returning the length.
std::size_t padLeft(char* out, const char* text, std::size_t length, int width) {
  std::size_t pad = width > 0 && static_cast<std::size_t>(width) > length
                        ? static_cast<std::size_t>(width) - length
                        : 0;
  std::memset(out, ' ', pad);
  std::memcpy(out + pad, text, length);
  return pad + length;
}

// The usual magnitudes: |value| x 10^decimals below 2^40, with up to six decimals. There the
// shortest decimal lies within 2^-10 of the value (both scaled by 10^decimals), and so does the
// scaled product, so wherever the product's fraction is more than 2^-8 away from one half, the
// shortest decimal rounds half away from zero to the same whole number as the product does.
// Gives that whole number and returns true then; returns false for every other value, which
// takes the digits of the shortest decimal itself.
bool usualMagnitudeDigits(double magnitude, int decimals, std::uint64_t& digits) {
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
  constexpr int kMostDecimals = 6;
  constexpr double kNearHalf = 0x1p-8;
  if (decimals > kMostDecimals) return false;
  double scaled = magnitude * kPowersOfTen[decimals];
  if (!(scaled < 0x1p40)) return false;
  double whole = std::floor(scaled);
  double fraction = scaled - whole;
  if (std::fabs(fraction - 0.5) <= kNearHalf) return false;
  digits = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
  return true;
}

// Writes a usual magnitude (above) with `decimals` decimals and returns true; false for any
// other magnitude.
bool formatUsualMagnitude(char* out, std::size_t& length, double magnitude, int decimals) {
  std::uint64_t digits;
  if (!usualMagnitudeDigits(magnitude, decimals, digits)) return false;

  char text[24];
  char* end = std::to_chars(text, text + sizeof text, digits).ptr;
  auto count = static_cast<std::size_t>(end - text);
  auto places = static_cast<std::size_t>(decimals);
  if (count <= places) {  // "0." and the decimals, with zeros before the digits
    out[length++] = '0';
    if (places > 0) out[length++] = '.';
    std::memset(out + length, '0', places - count);
    length += places - count;
  } else {
    std::memcpy(out + length, text, count - places);
    length += count - places;
    if (places > 0) out[length++] = '.';
  }
  std::size_t tail = std::min(count, places);
  std::memcpy(out + length, end - tail, tail);
  length += tail;
  return true;
}

}  // namespace

bool fixedDigits(double value, int decimals, std::uint64_t& digits) {
  if (std::signbit(value) || std::isnan(value) || std::isinf(value)) return false;
  return usualMagnitudeDigits(value, decimals, digits);
}

std::size_t formatFixed(char* out, double value, int width, int decimals) {
  char text[kFormatBufferBytes];
  std::size_t length = 0;
  if (std::signbit(value)) text[length++] = '-';
  if (std::isnan(value) || std::isinf(value)) {
    const char* word = std::isnan(value) ? "nan" : "infinity";
    std::memcpy(text + length, word, std::strlen(word));
    return padLeft(out, text, length + std::strlen(word), width);
  }

  if (formatUsualMagnitude(text, length, std::fabs(value), decimals)) {
    return padLeft(out, text, length, width);
  }

  // Lay out the integer digits (at least one) and the decimals, then add the rounding unit
  // when the first digit left off is 5 or more.
  Decimal d = shortestDecimal(std::fabs(value));
  int intDigits = d.pointPos > 0 ? d.pointPos : 1;
  int total = intDigits + decimals;
  int firstKept = d.pointPos - intDigits;  // index in d.digits of the first laid-out digit
  char digits[kFormatBufferBytes];
  digits[0] = '0';  // room for a carry out of the leading digit
  for (int k = 0; k < total; ++k) {
    int index = firstKept + k;
    digits[1 + k] = index >= 0 && index < d.count ? d.digits[index] : '0';
  }
  int roundIndex = firstKept + total;
  if (roundIndex >= 0 && roundIndex < d.count && d.digits[roundIndex] >= '5') {
    int k = total;
    while (digits[k] == '9') digits[k--] = '0';
    ++digits[k];
  }

  int lead = digits[0] == '0' ? 1 : 0;
  std::memcpy(text + length, digits + lead, static_cast<std::size_t>(intDigits + 1 - lead));
  length += static_cast<std::size_t>(intDigits + 1 - lead);
  if (decimals > 0) {
    text[length++] = '.';
    std::memcpy(text + length, digits + 1 + intDigits, static_cast<std::size_t>(decimals));
    length += static_cast<std::size_t>(decimals);
  }
  return padLeft(out, text, length, width);
}

std::size_t formatText(char* out, std::size_t capacity, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::size_t length = vformatText(out, capacity, format, args);
  va_end(args);
  return length;
}

std::size_t vformatText(char* out, std::size_t capacity, const char* format, va_list args) {
  std::size_t length = 0;
  auto put = [&](const char* bytes, std::size_t count) {
    std::size_t room = capacity - length;
    std::memcpy(out + length, bytes, count < room ? count : room);
    length += count < room ? count : room;
  };
  auto pad = [&](char fill, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) put(&fill, 1);
  };

  for (const char* f = format; *f != '\0'; ++f) {
    if (*f != '%') {
      put(f, 1);
      continue;
    }
    ++f;
    bool left = false, zeros = false;
    for (; *f == '-' || *f == '0'; ++f) (*f == '-' ? left : zeros) = true;
    int width = 0, precision = -1;
    for (; *f >= '0' && *f <= '9'; ++f) width = width * 10 + (*f - '0');
    if (*f == '.') {
      precision = 0;
      for (++f; *f >= '0' && *f <= '9'; ++f) precision = precision * 10 + (*f - '0');
    }

    char scratch[kFormatBufferBytes];
    const char* text = scratch;
    std::size_t textLength = 0;
    switch (*f) {
      case 's':
        text = va_arg(args, const char*);
        textLength = std::strlen(text);
        break;
      case 'u': {
        auto result = std::to_chars(scratch, scratch + 16, va_arg(args, unsigned));
        textLength = static_cast<std::size_t>(result.ptr - scratch);
        break;
      }
      case 'c':
        scratch[0] = static_cast<char>(va_arg(args, int));
        textLength = 1;
        break;
      case 'f':
        textLength = formatFixed(scratch, va_arg(args, double), 0, precision < 0 ? 6 : precision);
        break;
      default:  // "%%"
        scratch[0] = *f;
        textLength = 1;
        break;
    }
    std::size_t fill = static_cast<std::size_t>(width) > textLength
                           ? static_cast<std::size_t>(width) - textLength
                           : 0;
    if (!left) pad(zeros ? '0' : ' ', fill);
    put(text, textLength);
    if (left) pad(' ', fill);
  }
  return length;
}

}  // namespace stockscreen
