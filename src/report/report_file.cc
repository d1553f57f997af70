// The report's lines, put together in place from the ranked rows, written through the CR LF
// writer to the unnamed new file, which is named only once flushed.
#include "report/report_file.h"

#include <cstring>
#include <string>

#include "platform/prefetch.h"
#include "text/fields.h"
#include "text/format.h"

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

// The report line of a ranked row, "%-10s%-20s%10.2f\n" and its wider forms for 3 and 4
// decimals, into `line` (kReportLineBytes long); returns its length, or 0 for a row whose
// price text gets no line.
std::size_t formatReportLine(char* line, const StockRow& row) {
  int decimals = reportDecimals(row.targetPrice);
  if (decimals == 0) return 0;
  char* end = putLeftAligned(line, row.code, 10);
  end = putLeftAligned(end, row.name, 20);
  end += formatFixed(end, row.targetNumber, 8 + decimals, decimals);
  *end++ = '\n';
  return static_cast<std::size_t>(end - line);
}

}  // namespace

void prefetchRow(const StockRow& row) {
  const char* begin = reinterpret_cast<const char*>(&row);
  for (std::size_t offset = 0; offset < sizeof row; offset += 64) {
    platform::prefetchForReading(begin + offset);
  }
}

void prefetchTexts(const StockRow& row) {
  for (const std::string* text : {&row.code, &row.name, &row.targetPrice}) {
    platform::prefetchForReading(text->data());
  }
}

void prefetchRanked(const StockTable& table, const std::vector<std::size_t>& ranked,
                    std::size_t k) {
  if (k + kRowsAhead < ranked.size()) prefetchRow(table.stocks[ranked[k + kRowsAhead]]);
  if (k + kRowsAhead / 2 < ranked.size()) prefetchTexts(table.stocks[ranked[k + kRowsAhead / 2]]);
}

bool putReportLines(CrLfWriter& out, const StockTable& table,
                    const std::vector<std::size_t>& ranked) {
  char line[kReportLineBytes];
  for (std::size_t k = 0; k < ranked.size(); ++k) {
    prefetchRanked(table, ranked, k);
    out.write(std::string_view(line, formatReportLine(line, table.stocks[ranked[k]])));
  }
  return out.ok();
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
