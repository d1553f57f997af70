// The date run scan of the date prefilter: the build's vector version and the scalar one against
// each other and against a few cases worked out by hand, on bytes made of the things the scan
// tells apart (digit runs of every length around eight, minus signs, line ends, commas).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "input/date_skip.h"
#include "platform/scan_kernels.h"

namespace stockscreen {
namespace {

using kernels::loadBigEndian64;

struct Range {
  std::uint64_t lo, hi;
};

// The scan's result from the build's kernel, the scalar masks and the scalar twin, which must
// all agree.
std::size_t scanAll(const std::string& bytes, Range range) {
  const char* p = bytes.data();
  std::size_t n = bytes.size();
  std::size_t twin = dateskip::scalar::firstDateRunOfInterest(p, n, range.lo, range.hi);
  EXPECT_EQ(dateskip::firstDateRunOfInterest(p, n, range.lo, range.hi), twin) << bytes;
  EXPECT_EQ((dateskip::masks::firstDateRunOfInterest<
                kernels::scalar::digitMask, kernels::scalar::minusMask, kernels::scalar::hasMinus>(
                p, n, range.lo, range.hi)),
            twin)
      << bytes;
  return twin;
}

Range on(const char* date) { return {loadBigEndian64(date), loadBigEndian64(date)}; }
Range from(const char* date) { return {loadBigEndian64(date), loadBigEndian64("99999999")}; }
Range otherThan(const char* date) { return {loadBigEndian64(date) + 1, loadBigEndian64(date) - 1}; }
constexpr Range kNone = {0, 0};

TEST(BlockScan, StopsWhereADateOfInterestMayStand) {
  const std::string pad(150, 'x');  // puts the case past the vector part's first blocks
  const struct {
    std::string bytes;
    Range range;
    std::size_t at;  // in `bytes`, or npos for none
  } cases[] = {
      {"A,D,20250102,1\n", on("20250102"), 4},
      {"A,D,20250102,1\n", on("20250103"), std::string::npos},
      {"A,D,20250102,1\n", from("20250102"), 4},
      {"A,D,20250102,1\n", from("20250103"), std::string::npos},
      {"A,D,20250102,1\n", kNone, std::string::npos},
      {"A,D,020250102,1\n", on("20250103"), 4},  // nine digits stop whatever the range
      {"A,D,2025010,1\n", from("00000000"), std::string::npos},  // seven do not
      {"A,D,2025-01-02,1\n", kNone, 8},                          // a minus sign always stops
      {"-\n", kNone, 0},
      {"12345678", from("12345678"), 0},  // a run that ends the bytes is whole
      {"123456789", kNone, 0},
      {"x12345678x", otherThan("12345678"), std::string::npos},
      {"x12345678x87654321", otherThan("12345678"), 10},
  };
  for (const auto& c : cases) {
    std::size_t at = c.at == std::string::npos ? c.bytes.size() : c.at;
    EXPECT_EQ(scanAll(c.bytes, c.range), at) << c.bytes;
    EXPECT_EQ(scanAll(pad + c.bytes, c.range), pad.size() + at) << c.bytes;
    // Padding behind puts the case inside the vector part.
    std::string padded = pad + c.bytes + "\n" + pad;
    std::size_t expected = c.at == std::string::npos ? padded.size() : pad.size() + c.at;
    EXPECT_EQ(scanAll(padded, c.range), expected) << c.bytes;
  }
}

// Random bytes of digit runs, dates, signs and separators at every offset and length; the
// ranges include the empty one, single dates, open ends and a wrapped one (all but a date).
TEST(BlockScan, VectorAndScalarAgreeOnGeneratedBytes) {
  std::mt19937 random(77);
  const std::vector<std::string> pieces = {"20250102",  "20250103", "19991231",   "2025010",
                                           "020250102", "99999999", "1234567890", ",",
                                           "\n",        "-",        ".",          "x",
                                           "\r\n",      "7",        "45.60",      "AEX,I,"};
  const std::vector<Range> ranges = {kNone,
                                     on("20250102"),
                                     on("20250103"),
                                     from("20250103"),
                                     from("00000000"),
                                     otherThan("20250102"),
                                     Range{~std::uint64_t{0}, ~std::uint64_t{0}}};
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    std::size_t size = random() % 600;
    bool noMinus = random() % 2 == 0;
    while (bytes.size() < size) {
      const std::string& piece = pieces[random() % pieces.size()];
      if (noMinus && piece == "-") continue;
      bytes += piece;
      if (random() % 4 != 0) bytes += ",x\n"[random() % 3];  // mostly runs of their own
    }
    for (const Range& range : ranges) {
      for (std::size_t start : {std::size_t{0}, std::size_t{1}, std::size_t{63}}) {
        if (start > bytes.size()) continue;
        scanAll(bytes.substr(start), range);
        if (HasFailure()) return;
      }
    }
  }
}

}  // namespace
}  // namespace stockscreen
