#include "report/report_file.h"

#include "text/crlf_writer.h"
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

bool writeReportFile(platform::NewFile& file, const char* path, const StockTable& table,
                     const std::vector<std::size_t>& ranked) {
  CrLfWriter out(file.handle);
  for (std::size_t i : ranked) {
    const StockRow& row = table.stocks[i];
    double price = parsePrice(row.targetPrice);
    switch (reportDecimals(row.targetPrice)) {
      case 2:
        out.print("%-10s%-20s%10.2f\n", row.code.c_str(), row.name.c_str(), price);
        break;
      case 3:
        out.print("%-10s%-20s%11.3f\n", row.code.c_str(), row.name.c_str(), price);
        break;
      case 4:
        out.print("%-10s%-20s%12.4f\n", row.code.c_str(), row.name.c_str(), price);
        break;
    }
  }
  if (!out.flush()) {
    platform::discardNewFile(file);
    return false;
  }
  return platform::publishNewFile(file, path);
}

}  // namespace stockscreen
