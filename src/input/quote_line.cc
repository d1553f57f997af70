// The exact reading of a quote line's fields, and the date keys that the quick look compares.
#include "input/quote_line.h"

#include "text/format.h"

namespace stockscreen {

std::uint64_t dateKeyOf(std::uint32_t date) {
  if (date >= 100'000'000u) return ~std::uint64_t{0};
  char text[kFormatBufferBytes];
  formatText(text, sizeof text, "%08u", date);
  return kernels::loadBigEndian64(text);
}

namespace {

// Appends a quote row of `code` and `price`, reserving `firstRows` at the first.
void appendQuote(std::string_view code, std::string_view price, std::size_t firstRows,
                 std::vector<QuoteRow>& rows) {
  if (rows.capacity() == 0) rows.reserve(firstRows);
  QuoteRow& row = rows.emplace_back();
  row.code.assign(code);
  row.price.assign(price);
}

}  // namespace

void takeQuoteOfDate(std::string_view line, std::uint32_t date, std::size_t firstRows,
                     std::vector<QuoteRow>& rows) {
  FieldSplitter fields(line, ',');
  std::string_view code, price;
  std::uint32_t lineDate;
  if (!codeAndDate(fields, code, lineDate) || lineDate != date) return;
  if (!fields.skip(3) || !fields.next(price)) return;
  appendQuote(code, price, firstRows, rows);
}

void takePlainQuote(std::string_view line, std::size_t firstRows, std::vector<QuoteRow>& rows) {
  std::size_t first = line.find(',');
  std::size_t dateEnd = line.find(',', first + 1) + 9;
  std::size_t third = line.find(',', dateEnd);  // ends field 3
  if (third == std::string_view::npos) return;
  FieldSplitter fields(line.substr(third), ',');
  std::string_view price;
  if (!fields.skip(3) || !fields.next(price)) return;
  appendQuote(line.substr(0, first), price, firstRows, rows);
}

}  // namespace stockscreen
