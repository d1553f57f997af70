// The CSV cells: the texts of the input files behind a formula guard and quoted, the numbers as
// shortest decimals, each stock's status in words; every row put together in place.
#include "report/csv_file.h"

#include <charconv>

#include "report/csv_cell.h"
#include "report/report_file.h"
#include "text/format.h"
#include "text/numbers.h"

namespace stockscreen {

namespace {

// A field behind a formula guard begins with the guard, never with a blank.
bool needsQuotes(std::string_view field, bool guarded) {
  if (field.empty()) return false;
  if ((!guarded && isBlank(field.front())) || isBlank(field.back())) return true;
  for (char c : field) {
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  }
  return false;
}

// A row is put together in place at the end of the text, which first grows by as much as the
// row can take: every field quoted with each of its bytes doubled, its formula guard, and the
// numbers.
constexpr std::size_t kMostNumberBytes = 32;

// A text of the input files as a cell: without its line end, behind a formula guard, quoted.
char* putField(char* out, std::string_view field) {
  field = withoutLineEnd(field);
  bool guarded = needsFormulaGuard(field);
  bool quoted = needsQuotes(field, guarded);
  if (quoted) *out++ = '"';
  if (guarded) *out++ = '\'';
  if (!quoted) {
    std::char_traits<char>::copy(out, field.data(), field.size());
    return out + field.size();
  }
  for (char c : field) {
    if (c == '"') *out++ = '"';
    *out++ = c;
  }
  *out++ = '"';
  return out;
}

char* putShortest(char* out, float value) {
  return std::to_chars(out, out + kMostNumberBytes, value).ptr;
}

// A price text as the quote file held it; empty for a price that no quote gave.
std::string_view priceField(const std::string& price, bool quoted) {
  return quoted ? fieldText(price) : std::string_view();
}

// A stock's status as the file names it. A stock without a reference quote says so whether or
// not it has a target quote; one whose reference price reads "Not found!" is "cannot be
// ranked" with a target quote and "no target quote" without one.
std::string_view statusText(StockStatus status) {
  switch (status) {
    case StockStatus::ranked:
      return "ranked";
    case StockStatus::notReported:
      return "not reported";
    case StockStatus::noReferenceQuote:
    case StockStatus::noQuotes:
      return "no reference quote";
    case StockStatus::noTargetQuote:
      return "no target quote";
    case StockStatus::cannotBeRanked:
      return "cannot be ranked";
    case StockStatus::listed:
    case StockStatus::referenceQuoted:
    case StockStatus::bothQuoted:
      break;
  }
  return "";
}

std::string_view byteField(const char& byte) {
  return byte == 0 ? std::string_view() : std::string_view(&byte, 1);
}

// Appends a row: the run's days, its rank (empty for none), the stock's fields, and its CR LF.
void appendRow(std::string& out, std::string_view days, std::size_t rank, const StockRow& row,
               const GroupTable& groups) {
  const ChangeAverage* group = groupOf(groups, row);
  std::string_view status = statusText(row.status);
  const std::string_view fields[] = {fieldText(row.code),
                                     fieldText(row.name),
                                     byteField(row.rankClass),
                                     byteField(row.groupLetter),
                                     priceField(row.referencePrice, hasReferenceQuote(row)),
                                     priceField(row.targetPrice, hasTargetQuote(row))};
  std::size_t most = days.size() + 4 * kMostNumberBytes + status.size();
  for (std::string_view field : fields) most += 2 * field.size() + 3;
  std::size_t start = out.size();
  out.resize(start + most);
  char* end = std::char_traits<char>::copy(out.data() + start, days.data(), days.size());
  end += days.size();
  if (rank != 0) end = std::to_chars(end, end + kMostNumberBytes, rank).ptr;
  for (std::string_view field : fields) {
    *end++ = ',';
    end = putField(end, field);
  }
  *end++ = ',';
  if (isRanked(row)) end = putShortest(end, row.performance);
  *end++ = ',';
  if (group != nullptr) end = putShortest(end, group->average);
  *end++ = ',';
  *end++ = row.mark;
  *end++ = ',';
  end = std::char_traits<char>::copy(end, status.data(), status.size()) + status.size();
  *end++ = '\r';
  *end++ = '\n';
  out.resize(static_cast<std::size_t>(end - out.data()));
}

}  // namespace

void appendCsvField(std::string& out, std::string_view field) {
  std::size_t start = out.size();
  out.resize(start + 2 * field.size() + 3);
  out.resize(static_cast<std::size_t>(putField(out.data() + start, field) - out.data()));
}

std::string shortestDecimal(float value) {
  std::string text;
  appendShortestDecimal(text, value);
  return text;
}

void appendShortestDecimal(std::string& out, float value) {
  char text[64];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

void appendEightDigitDate(std::string& out, std::uint32_t date) {
  if (date > 99999999u) {
    char text[kFormatBufferBytes];
    out.append(text, formatText(text, sizeof text, "%08u", date));
    return;
  }
  char digits[8];
  for (int i = 7; i >= 0; --i, date /= 10) digits[i] = static_cast<char>('0' + date % 10);
  out.append(digits, sizeof digits);
}

void appendHeaderWithHorizons(std::string& out, std::string_view header, const Horizons& horizons,
                              std::span<const char* const> columns) {
  out += header;
  for (std::size_t h = 0; h < horizons.count; ++h) {
    for (const char* column : columns) {
      out += ",d";
      out += std::to_string(horizons.days[h]);
      out += '_';
      out += column;
    }
  }
  out += "\r\n";
}

std::string csvText(const StockTable& table, const std::vector<std::size_t>& ranked,
                    const GroupTable& groups, std::uint32_t targetDate,
                    std::uint32_t referenceDay) {
  char days[32];
  std::size_t daysLength = formatText(days, sizeof days, "%08u,%08u,", targetDate, referenceDay);
  std::string_view daysField(days, daysLength);
  std::string out;
  out.reserve(128 * (table.stocks.size() + 1));
  out += kCsvHeader;
  out += "\r\n";
  for (std::size_t k = 0; k < ranked.size(); ++k) {
    if (k + kRowsAhead < ranked.size()) prefetchRow(table.stocks[ranked[k + kRowsAhead]]);
    appendRow(out, daysField, k + 1, table.stocks[ranked[k]], groups);
  }
  for (const StockRow& row : table.stocks) {
    if (!isRanked(row)) appendRow(out, daysField, 0, row, groups);
  }
  return out;
}

}  // namespace stockscreen
