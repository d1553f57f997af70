// What the fields of a quote file's lines mean: the header first, then lines split at commas,
// field 1 the code ("AEX" on an index line), field 3 the date and field 7 a quote's price text.
// Beside the exact reading with field splitting, the quick look at a line in the usual shape
// that gives the ordering key of its date, or rules nothing out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "input/rows.h"
#include "platform/compiler.h"
#include "platform/scan_kernels.h"
#include "text/fields.h"
#include "text/numbers.h"

namespace stockscreen {

// The code of field 1 that makes a line an index line, and how such a line starts when field 1
// is its first bytes.
inline constexpr std::string_view kIndexLineStart = "AEX,";
inline constexpr std::string_view kIndexCode = kIndexLineStart.substr(0, 3);

// True when field 1 of a line, `code`, makes it an index line.
inline bool isIndexLine(std::string_view code) { return code == kIndexCode; }

// The same rule's quick forms for the fast paths. A line whose field 1 is its first bytes may be
// an index line only when it starts with the index code's first byte.
inline bool mayBeIndexLine(std::string_view line) {
  return !line.empty() && line[0] == kIndexCode.front();
}

// Where in `bytes` the first index line whose field 1 is its first bytes may start; npos when
// none can.
inline std::size_t findIndexLineStart(std::string_view bytes) {
  return bytes.find(kIndexLineStart);
}

// The dates of eight digits, the only ones whose lines the quick look and the date run scan
// tell apart from others.
inline constexpr std::uint64_t kLeastEightDigits = 10'000'000;
inline constexpr std::uint64_t kMostEightDigits = 99'999'999;

// The ordering key of a line's date, from a quick look at field 3 of a line in the usual shape:
// field 1, a comma, field 2 and a comma within the first 16 bytes, then eight digits and a byte
// that is no digit. The key is the eight digits as a number that orders like the dates they
// spell; 0 for any other line, which the exact reading must judge.
inline std::uint64_t dateKey(std::string_view line) {
  if (!kFastPaths || line.size() < 16) return 0;
  std::uint32_t commas = kernels::commaMask16(line.data());
  if (commas == 0 || (commas & 1u) != 0) return 0;
  auto first = static_cast<unsigned>(kernels::lowestBit(commas));
  commas &= commas - 1;
  if (commas == 0) return 0;
  auto second = static_cast<unsigned>(kernels::lowestBit(commas));
  std::size_t field3 = second + 1;
  if (second == first + 1 || field3 + 8 >= line.size() || isDigit(line[field3 + 8])) return 0;
  std::uint64_t word = kernels::loadBigEndian64(line.data() + field3);
  return kernels::isEightDigits(word) ? word : 0;
}

// The ordering key of a date: below every line's key for 0, above all for nine digits.
std::uint64_t dateKeyOf(std::uint32_t date);

// Takes field 1 and the date of field 3; returns false when the line has fewer fields.
inline bool codeAndDate(FieldSplitter& fields, std::string_view& code, std::uint32_t& date) {
  std::string_view dateField;
  if (!fields.next(code) || !fields.skip(1) || !fields.next(dateField)) return false;
  date = parseWholeNumber(dateField);
  return true;
}

// The value of an index line, field 4, once codeAndDate took the fields before it: without the
// line end the reading left at its end; empty when the line has no fourth field.
inline std::string_view indexValueOf(FieldSplitter& fields) {
  std::string_view value;
  if (!fields.next(value)) return {};
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.remove_suffix(1);
  return value;
}

// Rows reserved at the first quote of a reading, enough for the days of most exchanges: a
// vector that outgrows its memory on another thread leaves it to that thread. Of the memory
// reserved, only the part the rows fill is touched.
inline constexpr std::size_t kFirstRows = 32768;

// A quote line holds seven fields and their six commas at least.
inline constexpr std::size_t kLeastQuoteLineBytes = 13;

// Appends the line's code and price text when it is a quote line dated `date`.
void takeQuoteOfDate(std::string_view line, std::uint32_t date, std::size_t firstRows,
                     std::vector<QuoteRow>& rows);

// The same for a line whose dateKey is that of `date`: field 1 ends at its first comma, and
// the eight digits of the date follow the second one.
void takePlainQuote(std::string_view line, std::size_t firstRows, std::vector<QuoteRow>& rows);

}  // namespace stockscreen
