// UTF-8 as the chart reads the stock list's texts: a text that is valid UTF-8 is shown as such,
// any other byte by byte as Latin-1.
#pragma once

#include <cstddef>
#include <string_view>

namespace stockscreen {

// The length of the UTF-8 sequence at `at` and its code point in `point`, or 0 when the bytes
// there are no valid sequence (a stray continuation, a short or overlong one, a surrogate, or
// a code point beyond U+10FFFF).
inline std::size_t utf8SequenceAt(std::string_view text, std::size_t at, char32_t& point) {
  auto byte = [&text](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(at);
  std::size_t length = lead < 0x80   ? 1
                       : lead < 0xC2 ? 0
                       : lead < 0xE0 ? 2
                       : lead < 0xF0 ? 3
                       : lead < 0xF5 ? 4
                                     : 0;
  if (length == 0 || at + length > text.size()) return 0;
  static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  point = lead & kLeadBits[length];
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) return 0;
    point = (point << 6) | (byte(at + k) & 0x3F);
  }
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < kLeast[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
  return length;
}

// True when the whole text is valid UTF-8.
inline bool isUtf8(std::string_view text) {
  char32_t point;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = utf8SequenceAt(text, at, point);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace stockscreen
