#include "report/csv_file.h"

#include <charconv>

#include "report/report_file.h"

namespace stockscreen {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool needsQuotes(std::string_view field) {
  if (field.empty()) return false;
  if (isBlank(field.front()) || isBlank(field.back())) return true;
  return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

// A price text as the quote file held it; empty for a missing price.
std::string_view priceField(const std::string& price) {
  return price == kNotFound ? std::string_view() : fieldText(price);
}

std::string_view byteField(const char& byte) {
  return byte == 0 ? std::string_view() : std::string_view(&byte, 1);
}

// Appends the fields of a row after its rank, up to and with its CR LF.
void appendStockFields(std::string& out, const StockRow& row, std::string_view referencePrice,
                       const StockOutcomes& outcomes, std::string_view status) {
  const bool ranked = hasBothPrices(row);
  const GroupStatistics* group = groupOf(outcomes, row);
  const std::string_view fields[] = {fieldText(row.code),      fieldText(row.name),
                                     byteField(row.rankClass), byteField(row.groupLetter),
                                     referencePrice,           priceField(row.targetPrice)};
  for (std::string_view field : fields) {
    out += ',';
    appendCsvField(out, field);
  }
  out += ',';
  if (ranked) out += shortestDecimal(row.performance);
  out += ',';
  if (group != nullptr) out += shortestDecimal(group->average);
  out += ',';
  out += row.mark;
  out += ',';
  out += status;
  out += "\r\n";
}

}  // namespace

void appendCsvField(std::string& out, std::string_view field) {
  if (!needsQuotes(field)) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string shortestDecimal(float value) {
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string csvText(const StockTable& table, const std::vector<std::size_t>& ranked,
                    const StockOutcomes& outcomes) {
  std::string out;
  out.reserve(128 * (table.stocks.size() + 1));
  out += kCsvHeader;
  out += "\r\n";
  for (std::size_t k = 0; k < ranked.size(); ++k) {
    const StockRow& row = table.stocks[ranked[k]];
    char rank[24];
    out.append(rank, std::to_chars(rank, rank + sizeof rank, k + 1).ptr);
    bool reported = reportDecimals(row.targetPrice) != 0;
    appendStockFields(out, row, priceField(row.referencePrice), outcomes,
                      reported ? "ranked" : "not reported");
  }
  for (std::size_t i = 0; i < table.stocks.size(); ++i) {
    const StockRow& row = table.stocks[i];
    if (hasBothPrices(row)) continue;
    std::string_view reference =
        i < outcomes.referencePrices.size() ? priceField(outcomes.referencePrices[i]) : "";
    StockStatus status = i < outcomes.status.size() ? outcomes.status[i] : StockStatus::ranked;
    appendStockFields(out, row, reference, outcomes, statusText(status));
  }
  return out;
}

}  // namespace stockscreen
