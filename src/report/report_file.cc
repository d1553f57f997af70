// The report's lines, put together in place from the ranked rows, written through the CR LF
// writer to the unnamed new file, which is named only once flushed.
#include "report/report_file.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/prefetch.h"
#include "text/fields.h"
#include "text/format.h"
#include "text/numbers.h"

namespace stockscreen {

int reportDecimals(std::string_view priceText) {
  FieldSplitter parts(priceText, '.');
  std::string_view first, second;
  if (!parts.next(first) || !parts.next(second)) return 0;
  if (second.size() <= 2) return 2;
  return second.size() == 3 ? 3 : 4;
}

namespace {

// Code and name take at most 10 and 20 bytes from the stock list, and the price its own buffer.
constexpr std::size_t kReportLineBytes = 30 + kFormatBufferBytes + 1;

// Appends `text` up to its first zero byte, as "%s" takes a terminated text, left-aligned and
// padded with blanks to `width`.
char* putLeftAligned(char* out, const std::string& text, std::size_t width) {
  std::size_t length = std::strlen(text.c_str());
  std::memcpy(out, text.data(), length);
  if (length < width) {
    std::memset(out + length, ' ', width - length);
    length = width;
  }
  return out + length;
}

// A price text of plain digits: an integer part without a leading zero (a lone "0" aside), "."
// and one to four decimals, fifteen digits at most. It converts exactly, and back to the same
// shortest decimal, so that its report number is the text itself, its decimals padded with
// zeros to the report's decimals and the whole right-aligned in its width. Writes that at
// `out` and returns the length, or 0 for any other text.
std::size_t putPlainPrice(char* out, std::string_view text) {
  constexpr std::size_t kMostDigits = 15, kMostDecimals = 4;
  std::size_t point = text.find('.');
  if (point == 0 || point == std::string_view::npos || text.size() - 1 > kMostDigits ||
      (text[0] == '0' && point != 1)) {
    return 0;
  }
  std::size_t decimals = text.size() - point - 1;
  if (decimals == 0 || decimals > kMostDecimals) return 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != point && !isDigit(text[i])) return 0;
  }
  std::size_t places = std::max<std::size_t>(decimals, 2);
  std::size_t width = 8 + places;
  std::size_t length = text.size() + places - decimals;
  std::size_t pad = width > length ? width - length : 0;
  std::memset(out, ' ', pad);
  std::memcpy(out + pad, text.data(), text.size());
  std::memset(out + pad + text.size(), '0', places - decimals);
  return pad + length;
}

// The report line of a ranked row, "%-10s%-20s%10.2f" and its wider forms for 3 and 4
// decimals, into `line` (kReportLineBytes long), without its line end: it holds no LF, since
// code and name are columns of a line of the stock list. Returns its length, or 0 for a row
// whose price text gets no line.
std::size_t formatReportLine(char* line, const StockRow& row) {
  int decimals = reportDecimals(row.targetPrice);
  if (decimals == 0) return 0;
  char* end = putLeftAligned(line, row.code, 10);
  end = putLeftAligned(end, row.name, 20);
  std::size_t price = putPlainPrice(end, row.targetPrice);
  end += price > 0 ? price : formatFixed(end, row.targetNumber, 8 + decimals, decimals);
  return static_cast<std::size_t>(end - line);
}

}  // namespace

void prefetchRow(const StockRow& row) {
  const char* begin = reinterpret_cast<const char*>(&row);
  for (std::size_t offset = 0; offset < sizeof row; offset += 64) {
    platform::prefetchForReading(begin + offset);
  }
}

namespace {

void prefetchTexts(const StockRow& row) {
  for (const std::string* text : {&row.code, &row.name, &row.targetPrice}) {
    platform::prefetchForReading(text->data());
  }
}

// The fields of the row a few ahead of the row `k` of `ranked`, and the texts of the row half as
// far ahead.
void prefetchRanked(const StockTable& table, const std::vector<std::size_t>& ranked,
                    std::size_t k) {
  if (k + kRowsAhead < ranked.size()) prefetchRow(table.stocks[ranked[k + kRowsAhead]]);
  if (k + kRowsAhead / 2 < ranked.size()) prefetchTexts(table.stocks[ranked[k + kRowsAhead / 2]]);
}

// Gives `put` each report line of the ranked rows, in their order, without its line end.
template <typename Put>
void forEachReportLine(const StockTable& table, const std::vector<std::size_t>& ranked, Put put) {
  char line[kReportLineBytes];
  for (std::size_t k = 0; k < ranked.size(); ++k) {
    prefetchRanked(table, ranked, k);
    std::size_t length = formatReportLine(line, table.stocks[ranked[k]]);
    if (length > 0) put(std::string_view(line, length));
  }
}

}  // namespace

bool putReportLines(CrLfWriter& out, const StockTable& table,
                    const std::vector<std::size_t>& ranked) {
  forEachReportLine(table, ranked, [&out](std::string_view line) { out.writeLine(line); });
  return out.ok();
}

std::string reportText(const StockTable& table, const std::vector<std::size_t>& ranked) {
  std::string text;
  text.reserve(ranked.size() * kUsualReportLineBytes);
  forEachReportLine(table, ranked, [&text](std::string_view line) {
    text.append(line);
    text.append("\r\n", 2);
  });
  return text;
}

bool writeReportLines(platform::NewFile& file, const StockTable& table,
                      const std::vector<std::size_t>& ranked) {
  CrLfWriter out(file.handle);
  if (!putReportLines(out, table, ranked) || !out.flush()) {
    platform::discardNewFile(file);
    return false;
  }
  return true;
}

}  // namespace stockscreen
