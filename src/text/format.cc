// Fixed-point formatting works on the decimal digits of std::to_chars' shortest form: the
// digits are laid out around the decimal point, rounded at the last printed decimal, and only
// then padded. formatText walks the format once and pads each conversion itself.
#include "text/format.h"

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

// The usual magnitudes, below 2^27, whose shortest decimal has at most six decimals: for the
// fewest decimals f that give an integer M with M / 10^f converting back to the value, M holds
// that shortest decimal's digits. A unit of the seventh decimal is wider than the value's
// spacing there, so no second decimal of up to six decimals converts to the same value, none
// with more decimals is as short, and the product's rounding cannot make another M look
// nearer. Writes the magnitude with `decimals` decimals, rounded half away from zero, and
// returns false when the value is not of that kind.
bool formatUsualMagnitude(char* out, std::size_t& length, double magnitude, int decimals) {
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
  static constexpr std::uint64_t kWholePowersOfTen[] = {1,      10,      100,      1000,
                                                        10'000, 100'000, 1'000'000};
  constexpr int kMostDecimals = 6;
  if (!(magnitude < 0x1p27) || decimals > kMostDecimals) return false;
  for (int f = 0; f <= kMostDecimals; ++f) {
    auto digits = static_cast<std::uint64_t>(magnitude * kPowersOfTen[f] + 0.5);
    if (static_cast<double>(digits) / kPowersOfTen[f] != magnitude) continue;
    if (f > decimals) {
      std::uint64_t unit = kWholePowersOfTen[f - decimals];
      bool up = digits % unit >= unit / 2;
      digits = digits / unit + (up ? 1 : 0);
    } else {
      digits *= kWholePowersOfTen[decimals - f];
    }
    char text[24];
    auto end = std::to_chars(text, text + sizeof text, digits).ptr;
    auto count = static_cast<std::size_t>(end - text);
    auto fraction = static_cast<std::size_t>(decimals);
    if (count <= fraction) {  // a zero before the point, and zeros after it
      out[length++] = '0';
      if (fraction > 0) out[length++] = '.';
      std::memset(out + length, '0', fraction - count);
      length += fraction - count;
      std::memcpy(out + length, text, count);
      length += count;
      return true;
    }
    std::memcpy(out + length, text, count - fraction);
    length += count - fraction;
    if (fraction > 0) {
      out[length++] = '.';
      std::memcpy(out + length, end - fraction, fraction);
      length += fraction;
    }
    return true;
  }
  return false;
}

}  // namespace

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
