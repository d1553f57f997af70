#include "input/quote_file.h"

#include "text/fields.h"
#include "text/numbers.h"

namespace stockscreen {

namespace {

// Reads past the header line. Returns false on a read error.
bool skipHeader(LineReader& reader, std::string_view& line, ReadStatus& status) {
  status = reader.next(line);
  return status != ReadStatus::error;
}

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
  while (status == ReadStatus::line && (status = reader.next(line)) == ReadStatus::line) {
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
  while (status == ReadStatus::line && (status = reader.next(line)) == ReadStatus::line) {
    std::optional<std::uint32_t> date = indexLineDate(line);
    if (date && *date >= from) {
      found = date;
      return true;
    }
  }
  return status != ReadStatus::error;
}

bool readQuotesOfDate(LineReader& reader, std::uint32_t date, std::vector<QuoteRow>& rows) {
  std::string_view line;
  ReadStatus status;
  if (!skipHeader(reader, line, status)) return false;
  while (status == ReadStatus::line && (status = reader.next(line)) == ReadStatus::line) {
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
