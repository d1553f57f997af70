// The stock list loader and trimming against a slow reading of the columns.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "input/stock_list.h"
#include "slow_reading.h"

namespace {

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace stockscreen;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = fuzz::writeScratchFile("AANDELEN.LST", bytes);

  LineReader reader;
  fuzz::check(reader.open(path.c_str()), "open");
  std::vector<ListedStock> stocks;
  fuzz::check(loadStockList(reader, stocks) == ReadResult::done, "read");
  trimStockList(stocks);

  std::size_t n = 0;
  for (const std::string& line : testing::slowLines(bytes)) {
    // Index 45 is the last column each stock must have, so a shorter line is taken to give no
    // stock and n stays put.
    if (line.size() < 46) continue;
    fuzz::check(n < stocks.size(), "too few stocks");
    const ListedStock& s = stocks[n++];
    fuzz::check(s.code == trimmed(line.substr(0, 10)), "code");
    fuzz::check(s.name == trimmed(line.substr(10, 20)), "name");
    // A zero rankClass makes an empty string, which is also what a blank column trims to.
    fuzz::check(std::string(s.rankClass ? 1 : 0, s.rankClass) == trimmed(line.substr(45, 1)),
                "ranking class");
    // The letter sits at index 50, so a line of 46 to 50 characters still gives a stock but must
    // leave groupLetter zero.
    std::string group = line.size() >= 51 ? trimmed(line.substr(50, 1)) : "";
    fuzz::check(std::string(s.groupLetter ? 1 : 0, s.groupLetter) == group, "group letter");
  }
  // The loop stops at a missing stock; this catches surplus ones.
  fuzz::check(n == stocks.size(), "too many stocks");
  return 0;
}
