#include "input/quote_file.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "slow_reading.h"
#include "test_files.h"

namespace stockscreen {
namespace {

using testing::TempDir;
using testing::writeFile;
using Quotes = std::vector<std::pair<std::string, std::string>>;

Quotes pairsOf(const std::vector<QuoteRow>& rows) {
  Quotes quotes;
  for (const QuoteRow& row : rows) quotes.emplace_back(row.code, row.price);
  return quotes;
}

// Random quote files in the usual shape, salted with every oddity the line rules and the field
// splitting know: other date spellings, leading and doubled commas, long lines, CR, zero bytes,
// index lines of every width, a final Ctrl-Z.
std::string hostileQuoteFile(std::mt19937& random, std::size_t lines) {
  const std::vector<std::string> dates = {"20250102", "20250103", "20250106",
                                          "20250107", "99999999", "00000001"};
  auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
  auto date = [&] {
    std::string d = pick(dates);
    switch (random() % 12) {
      case 0:
        return " " + d;
      case 1:
        return "+" + d;
      case 2:
        return "0" + d;
      case 3:
        return std::to_string(std::stoull(d) + 4294967296ull);  // wraps to d
      case 4:
        return d + "x";
      case 5:
        return d.substr(0, 7);
      case 6:  // many dates, more than the searches keep track of
        return std::to_string(20250108 + random() % 200);
      default:
        return d;
    }
  };
  std::string bytes =
      random() % 4 ? "CODE,NAME,DATE,OPEN,HIGH,LOW,CLOSE,VOLUME\n" : "AEX,I,20250107\n";
  for (std::size_t i = 0; i < lines; ++i) {
    std::string code = "S" + std::to_string(random() % 40);
    std::string price = std::to_string(random() % 1000) + "." + std::to_string(random() % 100);
    std::string line;
    switch (random() % 16) {
      case 0:
        line = "AEX,I," + date();
        break;
      case 1:
        line = "AEX,I," + date() + ",1,2,3,500.00";
        break;
      case 2:
        line = ",," + code + ",D,," + date() + ",1,1,1," + price;
        break;
      case 3:
        line = code + ",D," + date() + ",1,1,1," + price;
        break;  // price ends the line
      case 4:
        line =
            std::string(100 + random() % 60, 'x') + "," + code + ",D," + date() + ",1,1,1," + price;
        break;
      case 5:
        line = code + ",D," + date() + std::string(1, '\0') + ",1,1,1," + price;
        break;
      case 6:
        line = code + ",D," + date() + ",1,1,1," + price + std::string(1, '\0') + ",9";
        break;
      case 7:
        line = code + ",D," + date() + ",1,1";
        break;
      case 8:
        line = "AEX,," + date();
        break;
      default:
        line = code + ",D," + date() + ",1.00,1.00,1.00," + price + ",1000";
        break;
    }
    if (random() % 10 == 0) line[random() % line.size()] = "\r\n,\x1a"[random() % 4];
    bytes += line + (random() % 5 == 0 ? "\r\n" : "\n");
  }
  if (random() % 3 == 0) bytes += '\x1a';
  return bytes;
}

void expectReadingsMatch(const std::string& path, const std::string& bytes) {
  LineReader reader;
  ASSERT_TRUE(reader.open(path.c_str()));
  TradingDay last;
  ASSERT_TRUE(readLargestIndexDate(reader, last));
  EXPECT_EQ(last.date, testing::slowLargestIndexDate(bytes));
  if (last.resumable) {
    std::vector<QuoteRow> resumed;
    ASSERT_TRUE(reader.open(path.c_str()));
    ASSERT_TRUE(reader.seek(last.resumeOffset));
    ASSERT_TRUE(readQuotesFrom(reader, last.date, resumed));
    EXPECT_EQ(pairsOf(resumed), testing::slowQuotesOfDate(bytes, last.date)) << "last day";
  }

  for (std::uint32_t from : {0u, 20250103u, 20250104u, 20250107u, 99999999u}) {
    std::optional<TradingDay> day;
    ASSERT_TRUE(reader.open(path.c_str()));
    ASSERT_TRUE(findIndexDateFrom(reader, from, day));
    std::optional<std::uint32_t> expected = testing::slowIndexDateFrom(bytes, from);
    ASSERT_EQ(day.has_value(), expected.has_value()) << from;
    if (!day) continue;
    EXPECT_EQ(day->date, *expected) << from;
    Quotes quotes = testing::slowQuotesOfDate(bytes, day->date);

    std::vector<QuoteRow> fresh;
    ASSERT_TRUE(reader.open(path.c_str()));
    ASSERT_TRUE(readQuotesOfDate(reader, day->date, fresh));
    EXPECT_EQ(pairsOf(fresh), quotes) << from;

    if (day->resumable) {
      std::vector<QuoteRow> resumed;
      ASSERT_TRUE(reader.open(path.c_str()));
      ASSERT_TRUE(reader.seek(day->resumeOffset));
      ASSERT_TRUE(readQuotesFrom(reader, day->date, resumed));
      EXPECT_EQ(pairsOf(resumed), quotes) << from << " resumed";
    }
  }
}

// The fast readings against the slow ones, on small files and on files beyond a read block.
TEST(QuoteFile, ReadingsMatchTheSlowReadingOnHostileFiles) {
  std::mt19937 random(2026);
  TempDir dir;
  for (int round = 0; round < 150; ++round) {
    std::string bytes = hostileQuoteFile(random, round < 145 ? 20 + random() % 300 : 12000);
    writeFile(dir.file("f"), bytes);
    SCOPED_TRACE("round " + std::to_string(round));
    expectReadingsMatch(dir.file("f"), bytes);
    if (HasFatalFailure()) return;
  }
}

TEST(QuoteFile, IndexLinesByTheirFields) {
  const struct {
    std::string line;
    std::uint32_t date;  // 0 for a line that is no index line
  } cases[] = {
      {"AEX,X,19980105\n", 19980105u},
      {"AEX,,19980105\n", 0},
      {",AEX,,X,,19980105", 19980105u},
      {"AEX,X,\n", 0},  // the line end is field 3
      {"AEX\n", 0},
      {"AEX ,X,19980105", 0},
      {"aex,X,19980105", 0},
      {"AEX,X, 1998-01-05", 1998u},
      {"AEX,X,19980105,1,2,3,45.60,9", 19980105u},
  };
  TempDir dir;
  for (const auto& c : cases) {
    writeFile(dir.file("f"), "AEX,X,29991231\n" + c.line);  // the header is never one
    LineReader reader;
    TradingDay last;
    ASSERT_TRUE(reader.open(dir.file("f").c_str()) && readLargestIndexDate(reader, last));
    EXPECT_EQ(last.date, c.date) << c.line;
  }
}

}  // namespace
}  // namespace stockscreen
