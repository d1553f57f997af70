// Every line is first given a quick test that can only rule it out: it looks at the first bytes
// of a line in the shape quote files normally have, and passes anything else, whatever its
// shape, to the exact reading with field splitting, so the results never depend on the test.
#include "input/quote_file.h"

#include <emmintrin.h>

#include <cstring>

#include "text/fields.h"
#include "text/format.h"
#include "text/numbers.h"

namespace stockscreen {

namespace {

// Reads past the header line. Returns false on a read error.
bool skipHeader(LineReader& reader, std::string_view& line, ReadStatus& status) {
  status = reader.next(line);
  return status != ReadStatus::error;
}

// Reads the next line that may be an index line: lines whose field 1 starts at their first
// byte, and that byte is not the "A" of "AEX", are passed over.
ReadStatus nextIndexCandidate(LineReader& reader, std::string_view& line) {
  reader.skipLinesNotStartingWith('A', ',');
  return reader.next(line);
}

bool isEightDigits(std::uint64_t word) {
  // Each byte is a digit exactly when it is at least '0' and adding 0x46 does not reach 0x80.
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  return ((word - 0x3030303030303030ull) & kHigh) == 0 &&
         ((word + 0x4646464646464646ull) & kHigh) == 0 && (word & kHigh) == 0;
}

// The quick test of a quote line against a date, for lines whose first 16 bytes hold field 1,
// a comma, field 2 and a comma, and whose field 3 is eight digits followed by another byte.
class DateFilter {
 public:
  explicit DateFilter(std::uint32_t date) {
    char text[kFormatBufferBytes];
    // An eight-digit field is below 100000000, so a larger date never matches one.
    if (date < 100'000'000u && formatText(text, sizeof text, "%08u", date) == 8) {
      std::memcpy(&word_, text, 8);
    }
  }

  // True when field 3 is a plain eight-digit date other than the filter's.
  bool rulesOut(std::string_view line) const {
    if (!kFastPaths || line.size() < 16) return false;
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data()));
    unsigned commas =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(','))));
    if (commas == 0 || (commas & 1u) != 0) return false;
    unsigned first = static_cast<unsigned>(__builtin_ctz(commas));
    commas &= commas - 1;
    if (commas == 0) return false;
    unsigned second = static_cast<unsigned>(__builtin_ctz(commas));
    std::size_t field3 = second + 1;
    if (second == first + 1 || field3 + 8 >= line.size()) return false;
    std::uint64_t word;
    std::memcpy(&word, line.data() + field3, 8);
    return isEightDigits(word) && !isDigit(line[field3 + 8]) && word != word_;
  }

 private:
  std::uint64_t word_ = 0;  // the date's eight digits as they stand in memory, or 0
};

}  // namespace

std::optional<std::uint32_t> indexLineDate(std::string_view line) {
  FieldSplitter fields(line, ',');
  std::string_view first, date;
  if (!fields.next(first) || first != "AEX") return std::nullopt;
  if (!fields.skip(1) || !fields.next(date)) return std::nullopt;
  return parseWholeNumber(date);
}

bool readLargestIndexDate(LineReader& reader, std::uint32_t& largest) {
  largest = 0;
  std::string_view line;
  ReadStatus status;
  if (!skipHeader(reader, line, status)) return false;
  while (status == ReadStatus::line &&
         (status = nextIndexCandidate(reader, line)) == ReadStatus::line) {
    std::optional<std::uint32_t> date = indexLineDate(line);
    if (date && *date > largest) largest = *date;
  }
  return status != ReadStatus::error;
}

bool findIndexDateFrom(LineReader& reader, std::uint32_t from,
                       std::optional<std::uint32_t>& found) {
  found.reset();
  std::string_view line;
  ReadStatus status;
  if (!skipHeader(reader, line, status)) return false;
  while (status == ReadStatus::line &&
         (status = nextIndexCandidate(reader, line)) == ReadStatus::line) {
    std::optional<std::uint32_t> date = indexLineDate(line);
    if (date && *date >= from) {
      found = date;
      return true;
    }
  }
  return status != ReadStatus::error;
}

bool readQuotesOfDate(LineReader& reader, std::uint32_t date, std::vector<QuoteRow>& rows) {
  const DateFilter filter(date);
  std::string_view line;
  ReadStatus status;
  if (!skipHeader(reader, line, status)) return false;
  while (status == ReadStatus::line && (status = reader.next(line)) == ReadStatus::line) {
    if (filter.rulesOut(line)) continue;
    FieldSplitter fields(line, ',');
    std::string_view code, dateField, price;
    if (!fields.next(code) || !fields.skip(1) || !fields.next(dateField)) continue;
    if (parseWholeNumber(dateField) != date) continue;
    if (!fields.skip(3) || !fields.next(price)) continue;
    rows.push_back(QuoteRow{std::string(code), std::string(price)});
  }
  return status != ReadStatus::error;
}

}  // namespace stockscreen
