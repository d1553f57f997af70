// What a text of the input files becomes in a cell of the CSV file, beyond the quoting: without
// the line end the reading left at its end, and with a leading "'" when a spreadsheet would run
// it as a formula.
#pragma once

#include <string_view>

#include "text/numbers.h"

namespace stockscreen {

// The text without the CR and LF bytes at its end.
inline std::string_view withoutLineEnd(std::string_view text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
  return text;
}

// A plain number: a sign, digits, one optional point, digits (at least one digit in all), and
// an optional exponent of "e" or "E", a sign and digits.
inline bool isPlainNumber(std::string_view text) {
  std::size_t i = 0, digits = 0;
  auto digitAt = [&text](std::size_t k) { return k < text.size() && isDigit(text[k]); };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  for (; digitAt(i); ++i) ++digits;
  if (i < text.size() && text[i] == '.') ++i;
  for (; digitAt(i); ++i) ++digits;
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digitAt(i)) return false;
    while (digitAt(i)) ++i;
  }
  return i == text.size();
}

// True for a text that a spreadsheet would take as a formula: one that starts with "=", "+",
// "-", "@", a tab or CR and is no plain number.
inline bool needsFormulaGuard(std::string_view text) {
  if (text.empty()) return false;
  char first = text.front();
  bool starts = first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' ||
                first == '\r';
  return starts && !isPlainNumber(text);
}

}  // namespace stockscreen
