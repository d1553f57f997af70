// The latest value the threads of a range made: a value made of something older does not
// replace a newer one, and what a reader took stays its own after it is replaced.
#include "threads/latest.h"

#include <gtest/gtest.h>

#include <memory>

namespace stockscreen {
namespace {

TEST(Latest, KeepsTheNewestMadeAndLeavesReadersWhatTheyTook) {
  auto older = [](int made, int kept) { return made < kept; };
  Latest<int> latest;
  EXPECT_EQ(latest.get(), nullptr);
  const struct {
    int offered;
    int kept;  // after the offer
  } cases[] = {{5, 5}, {7, 7}, {6, 7}, {7, 7}, {9, 9}, {1, 9}};
  std::shared_ptr<const int> taken;
  for (const auto& c : cases) {
    if (!taken) taken = latest.get();
    latest.keep(std::make_shared<const int>(c.offered), older);
    ASSERT_NE(latest.get(), nullptr);
    EXPECT_EQ(*latest.get(), c.kept) << c.offered;
  }
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(*taken, 5);
}

}  // namespace
}  // namespace stockscreen
