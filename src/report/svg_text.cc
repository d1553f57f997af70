// Numbers go through std::to_chars and the report's fixed-point formatting, so every platform
// writes the same bytes.
#include "report/svg_text.h"

#include <cmath>

#include "text/format.h"
#include "text/utf8.h"

namespace stockscreen::svg {

using namespace std::string_view_literals;

namespace {

// Appends the valid UTF-8 sequence at `at` of `text` as it is, U+FFFE and U+FFFF, which XML
// does not allow, as U+FFFD; returns its length.
std::size_t appendUtf8Sequence(std::string& out, std::string_view text, std::size_t at) {
  char32_t point = 0;
  std::size_t length = utf8SequenceAt(text, at, point);
  if (point == 0xFFFE || point == 0xFFFF) {
    // Written as an ASCII character reference, so the two noncharacters never reach the file as
    // bytes.
    out += "&#xFFFD;"sv;
  } else {
    out += text.substr(at, length);
  }
  return length;
}

}  // namespace

void appendNumber(std::string& out, double value) {
  // The sign is taken after rounding, so -0.04 gives "0.0" without a minus, while -0.25 becomes -3
  // tenths and gives "-0.3".
  long tenths = std::lround(value * 10);
  if (tenths < 0) {
    out += '-';
    // Made positive because -3 / 10 is 0, which would lose the sign, and -3 % 10 is negative,
    // which would give a character below '0'.
    tenths = -tenths;
  }
  appendWhole(out, tenths / 10);
  out += '.';
  out += static_cast<char>('0' + tenths % 10);
}

void appendFixed(std::string& out, double value, int decimals) {
  char text[kFormatBufferBytes];
  out.append(text, formatFixed(text, value, 0, decimals));
}

void appendXmlText(std::string& out, std::string_view text) {
  bool plain = true;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    plain = plain && byte >= 0x20 && byte < 0x80 && c != '&' && c != '<' && c != '>' && c != '"';
  }
  // Printable ASCII without markup characters needs no change and is appended whole; an empty text
  // ends here too.
  if (plain) {
    out += text;
    return;
  }
  // Decided once for the whole text: a single invalid sequence makes every high byte Latin-1.
  bool utf8 = isUtf8(text);
  for (std::size_t at = 0; at < text.size(); ++at) {
    char c = text[at];
    auto byte = static_cast<unsigned char>(c);
    if (utf8 && byte >= 0x80) {
      // One less than the sequence's length, since the loop's own step passes its last byte.
      at += appendUtf8Sequence(out, text, at) - 1;
    } else if (c == '&') {
      out += "&amp;"sv;
    } else if (c == '<') {
      out += "&lt;"sv;
    } else if (c == '>') {
      out += "&gt;"sv;
    } else if (c == '"') {
      out += "&quot;"sv;
    } else if (byte < 0x20) {
      // Tab and line feed are replaced as well.
      out += "&#xFFFD;"sv;
    } else if (byte >= 0x80) {
      // Two bytes hold any value from 0x80 to 0xFF: 0xE9 becomes 0xC3 0xA9.
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
    } else {
      out += c;
    }
  }
}

void appendTickPercent(std::string& out, float value) {
  char text[64];
  char* end = text;
  if (value > 0) *end++ = '+';
  // Converted as a float, 0.1f gives "0.1"; widened to double it would show the float's error
  // digits. One byte stays free for the percent sign.
  end = std::to_chars(end, text + sizeof text - 1, value).ptr;
  *end++ = '%';
  out.append(text, end);
}

void appendTooltipPercent(std::string& out, float value) {
  char text[64];
  char* end = text;
  if (value > 0) *end++ = '+';
  // Even the largest float fits: 39 digits, a point, two decimals and a sign take 43 bytes.
  end = std::to_chars(end, text + sizeof text - 1, value, std::chars_format::fixed, 2).ptr;
  *end++ = '%';
  out.append(text, end);
}

// Halves round away from zero, so 12.5 gives "13".
void appendPixel(std::string& out, double value) { appendWhole(out, std::lround(value)); }

}  // namespace stockscreen::svg
