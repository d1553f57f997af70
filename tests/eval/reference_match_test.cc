// A reference match kept by one day of a range and taken by a later one: taken only for the
// same reference trading day of the same version of the same quote file over the same stock
// list, and giving the rows exactly what the matching itself gives them.
#include "eval/reference_match.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eval/code_index.h"
#include "eval/quote_matching.h"
#include "eval/stock_table.h"

namespace stockscreen {
namespace {

platform::FileVersion versionOfFile(std::uint64_t file, std::uint64_t size, std::int64_t seconds) {
  platform::FileVersion version;
  version.identity = {true, 1, file};
  version.regular = true;
  version.size = size;
  version.modifiedSeconds = seconds;
  return version;
}

TEST(ReferenceMatch, IsTakenOnlyForItsDayOfItsFileVersionOverItsStockList) {
  const int list = 0, otherList = 0;
  ReferenceMatch match;
  match.date = 19970602;
  match.quoteFile = versionOfFile(7, 1000, 50);
  match.stockList = &list;
  platform::FileVersion pipe = match.quoteFile;
  pipe.regular = false;
  const struct {
    const char* what;
    std::uint32_t date;
    platform::FileVersion file;
    const void* stockList;
    bool taken;
  } cases[] = {
      {"the same", 19970602, versionOfFile(7, 1000, 50), &list, true},
      {"another day", 19970603, versionOfFile(7, 1000, 50), &list, false},
      {"another list", 19970602, versionOfFile(7, 1000, 50), &otherList, false},
      {"a day alone's list", 19970602, versionOfFile(7, 1000, 50), nullptr, false},
      {"another file", 19970602, versionOfFile(8, 1000, 50), &list, false},
      {"rewritten, larger", 19970602, versionOfFile(7, 1001, 50), &list, false},
      {"rewritten, same size", 19970602, versionOfFile(7, 1000, 51), &list, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(match.isOf(c.date, c.file, c.stockList), c.taken) << c.what;
  }
  ReferenceMatch ofPipe = match;
  ofPipe.quoteFile = pipe;
  EXPECT_FALSE(ofPipe.isOf(match.date, pipe, &list)) << "a file that is not regular";
}

StockTable tableOf(const std::vector<std::string>& codes) {
  StockTable table;
  std::vector<ListedStock> listed;
  for (const std::string& code : codes) listed.push_back({code, "Name " + code, 'A', 'B'});
  addStockRows(table.stocks, std::move(listed));
  return table;
}

TEST(ReferenceMatch, TakingItGivesEachRowWhatTheMatchingGave) {
  // Codes listed twice, quoted twice (the last quote counts), unquoted, quoted "Not found!",
  // with a price of a zero byte and one too long to be held in the row itself.
  const std::vector<std::string> codes = {"A", "B", "A", "C", "D", "E", "F", "G"};
  StockTable matched = tableOf(codes);
  matched.referenceQuotes = {{"A", "1.00"},
                             {"B", "2.50"},
                             {"A", "1.25"},
                             {"D", "Not found!"},
                             {"E", std::string("3\0.5", 4)},
                             {"F", "123456789012345.6789"},
                             {"X", "9.99"}};
  CodeIndex index(matched.stocks);
  std::vector<std::size_t> skipped;
  matchReferencePrices(matched, index, skipped);
  ReferenceMatch match;
  keepReferenceMatch(matched, skipped, match);

  StockTable taken = tableOf(codes);
  std::vector<std::size_t> takenSkipped = {99};
  takeReferenceMatch(match, taken, takenSkipped);
  ASSERT_EQ(taken.stocks.size(), matched.stocks.size());
  for (std::size_t i = 0; i < codes.size(); ++i) {
    EXPECT_EQ(taken.stocks[i].referencePrice, matched.stocks[i].referencePrice) << i;
    EXPECT_EQ(taken.stocks[i].status, matched.stocks[i].status) << i;
  }
  EXPECT_EQ(taken.stocks[2].referencePrice, "1.25");
  EXPECT_EQ(taken.stocks[6].referencePrice, "123456789012345.6789");
  std::vector<std::size_t> expected = {99};
  expected.insert(expected.end(), skipped.begin(), skipped.end());
  EXPECT_EQ(takenSkipped, expected);
  EXPECT_EQ(skipped, (std::vector<std::size_t>{3, 7}));
}

}  // namespace
}  // namespace stockscreen
