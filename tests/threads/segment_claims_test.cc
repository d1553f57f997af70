// The order in which the threads of a reading in segments claim its segments: every segment
// before the end of the file once, the segments of each run in rising order, one thread's
// from the first to the last, and several threads' starting in runs far apart.
#include "threads/segment_claims.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace stockscreen {
namespace {

struct ClaimsCase {
  std::size_t segments;  // as many as the reading allows for
  std::size_t end;       // the first segment past the end of the file, found while claiming
  unsigned readers;
  unsigned stripes = 4;  // the readers the claims are made for
};

// Lets the readers claim in turn, one segment each, as threads of equal speed would; the end
// of the file is found once half the segments before it are claimed. Returns the claims of
// each reader, and all of them in the order made in `order`.
std::vector<std::vector<std::size_t>> claimInTurn(const ClaimsCase& c,
                                                  std::vector<std::size_t>* order = nullptr) {
  SegmentClaims claims(c.segments, c.stripes);
  std::vector<std::size_t> stripes;
  for (unsigned r = 0; r < c.readers; ++r) stripes.push_back(claims.firstStripe());
  std::vector<std::vector<std::size_t>> taken(c.readers);
  std::vector<bool> done(c.readers, false);
  std::size_t count = 0;
  while (std::count(done.begin(), done.end(), true) < static_cast<long>(c.readers)) {
    for (unsigned r = 0; r < c.readers; ++r) {
      std::size_t k;
      if (done[r] || !claims.claim(stripes[r], k)) {
        done[r] = true;
        continue;
      }
      taken[r].push_back(k);
      if (order != nullptr) order->push_back(k);
      if (++count == c.end / 2) claims.endAt(c.end);
    }
  }
  claims.endAt(c.end);
  EXPECT_EQ(claims.end(), std::min(c.end, c.segments));
  return taken;
}

TEST(SegmentClaims, EverySegmentBeforeTheEndOnceEachRunInRisingOrder) {
  const ClaimsCase cases[] = {
      {1, 1, 1},       {2, 2, 4},          {3, 1, 4},    {5, 5, 2},       {7, 6, 3},
      {9, 9, 4},       {33, 31, 4},        {33, 2, 4},   {64, 64, 5},     {100, 60, 4},
      {4096, 4000, 4}, {10, 10, 12},       {9, 9, 8, 8}, {100, 60, 8, 8}, {5, 5, 3, 8},
      {64, 64, 12, 8}, {4096, 4000, 8, 8},
  };
  for (const ClaimsCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.segments << " segments, end " << c.end << ", " << c.readers
                                    << " readers, " << c.stripes << " runs");
    std::vector<std::size_t> all;
    claimInTurn(c, &all);
    // The runs are an equal part of the segments each; each is read as one stream.
    const std::size_t length = (c.segments + c.stripes - 1) / c.stripes;
    std::vector<std::size_t> lastOfRun(c.stripes, 0);
    std::vector<bool> started(c.stripes, false);
    for (std::size_t k : all) {
      std::size_t run = k / length;
      EXPECT_TRUE(!started[run] || k > lastOfRun[run]) << "segment " << k;
      started[run] = true;
      lastOfRun[run] = k;
    }
    std::sort(all.begin(), all.end());
    std::vector<std::size_t> expected;
    for (std::size_t k = 0; k < std::min(c.end, c.segments); ++k) expected.push_back(k);
    // Claims made before the end was found may lie past it; they read nothing.
    all.erase(std::remove_if(all.begin(), all.end(), [&](std::size_t k) { return k >= c.end; }),
              all.end());
    EXPECT_EQ(all, expected);
  }
}

TEST(SegmentClaims, OneReaderClaimsTheFileFromStartToEnd) {
  for (std::size_t segments : {1u, 2u, 5u, 8u, 31u, 4096u}) {
    std::vector<std::vector<std::size_t>> taken = claimInTurn({segments, segments, 1});
    std::vector<std::size_t> expected;
    for (std::size_t k = 0; k < segments; ++k) expected.push_back(k);
    EXPECT_EQ(taken[0], expected) << segments << " segments";
  }
}

TEST(SegmentClaims, EachReaderStartsOnARunOfItsOwnAnEqualPartOfTheFileApart) {
  for (unsigned readers : {4u, 8u}) {
    std::vector<std::vector<std::size_t>> taken = claimInTurn({80, 80, readers, readers});
    for (unsigned r = 0; r < readers; ++r) {
      ASSERT_FALSE(taken[r].empty());
      EXPECT_EQ(taken[r].front(), r * (80 / readers)) << readers << " readers";
      EXPECT_EQ(taken[r].size(), 80 / readers) << readers << " readers";
    }
  }
}

TEST(SegmentClaims, AFailureStopsEveryReader) {
  SegmentClaims claims(16, 4);
  std::size_t stripe = claims.firstStripe(), k;
  ASSERT_TRUE(claims.claim(stripe, k));
  claims.fail();
  EXPECT_FALSE(claims.claim(stripe, k));
  EXPECT_TRUE(claims.failed());
}

}  // namespace
}  // namespace stockscreen
