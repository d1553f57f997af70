// The loading of the stock list's entries from their fixed columns, and their trimming.
#include "input/stock_list.h"

#include <string_view>

#include "text/numbers.h"

namespace stockscreen {

namespace {

constexpr std::size_t kShortForm = 46;  // bytes up to the ranking class
constexpr std::size_t kLongForm = 51;   // bytes up to the group letter

void trimTrailingBlanks(std::string& text) {
  std::size_t length = text.size();
  while (length > 0 && isBlank(text[length - 1])) --length;
  text.resize(length);
}

void trimBlank(char& c) {
  if (isBlank(c)) c = 0;
}

}  // namespace

ReadResult loadStockList(LineReader& reader, std::vector<ListedStock>& stocks) {
  std::string_view line;
  ReadStatus status;
  while ((status = reader.next(line)) == ReadStatus::line) {
    if (line.size() < kShortForm) continue;
    ListedStock& stock = stocks.emplace_back();
    stock.code.assign(line.substr(0, 10));
    stock.name.assign(line.substr(10, 20));
    stock.rankClass = line[kShortForm - 1];
    if (line.size() >= kLongForm) stock.groupLetter = line[kLongForm - 1];
  }
  return readResultOf(status != ReadStatus::error);
}

void trimStockList(std::vector<ListedStock>& stocks) {
  for (ListedStock& stock : stocks) {
    trimTrailingBlanks(stock.code);
    trimTrailingBlanks(stock.name);
    trimBlank(stock.rankClass);
    trimBlank(stock.groupLetter);
  }
}

}  // namespace stockscreen
