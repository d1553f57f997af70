// The kept indexes of a range's quote files: a file's index is given only to an open file of
// its name that is the very version indexed, by identity, size and modification time.
#include "input/quote_file_indexes.h"

#include <gtest/gtest.h>

#include <string>

namespace stockscreen {
namespace {

// A version of the regular file `file` on volume 1.
platform::FileVersion versionOf(std::uint64_t file, std::uint64_t size = 100,
                                std::int64_t seconds = 5, std::int64_t nanoseconds = 7) {
  platform::FileVersion version;
  version.identity = {true, 1, file};
  version.regular = true;
  version.size = size;
  version.modifiedSeconds = seconds;
  version.modifiedNanoseconds = nanoseconds;
  return version;
}

// An index that tells itself apart by its one day.
TradingDayIndex indexOfDay(std::uint32_t date) {
  TradingDayIndex index;
  index.days.push_back({date, 0, true, 10, ""});
  return index;
}

TEST(QuoteFileIndexes, AnIndexIsTheOpenFilesOnlyWhenItIsTheVersionIndexed) {
  QuoteFileIndexes indexes;
  indexes.keep("1997.PRN", versionOf(11), indexOfDay(19970317));
  indexes.keep("1998.PRN", versionOf(12), indexOfDay(19980325));
  platform::FileVersion unknown = versionOf(11);
  unknown.identity.known = false;
  platform::FileVersion pipe;
  pipe.identity = {true, 1, 11};
  const struct {
    const char* what;
    std::string path;
    platform::FileVersion opened;
    std::uint32_t found;  // the day of the index given; 0: none
  } cases[] = {
      {"the version indexed", "1997.PRN", versionOf(11), 19970317},
      {"the other file's version indexed", "1998.PRN", versionOf(12), 19980325},
      {"another file's version under the name", "1997.PRN", versionOf(12), 0},
      {"a file renamed over it", "1997.PRN", versionOf(13), 0},
      {"another volume", "1997.PRN",
       [] {
         platform::FileVersion other = versionOf(11);
         other.identity.volume = 2;
         return other;
       }(),
       0},
      {"changed in place: its size", "1997.PRN", versionOf(11, 101), 0},
      {"changed in place: its seconds", "1997.PRN", versionOf(11, 100, 6), 0},
      {"changed in place: its nanoseconds", "1997.PRN", versionOf(11, 100, 5, 8), 0},
      {"an identity unknown", "1997.PRN", unknown, 0},
      {"no regular file", "1997.PRN", pipe, 0},
      {"a name without an index", "1996.PRN", versionOf(11), 0},
  };
  for (const auto& c : cases) {
    const QuoteFileIndexes::Kept* kept = indexes.of(c.path, c.opened);
    ASSERT_EQ(kept != nullptr, c.found != 0) << c.what;
    if (kept == nullptr) continue;
    EXPECT_EQ(kept->path, c.path) << c.what;
    ASSERT_EQ(kept->index.days.size(), 1u) << c.what;
    EXPECT_EQ(kept->index.days[0].date, c.found) << c.what;
  }
  EXPECT_TRUE(indexes.has("1997.PRN"));
  EXPECT_TRUE(indexes.has("1998.PRN"));
  EXPECT_FALSE(indexes.has("1996.PRN"));
  EXPECT_FALSE(indexes.has("1997.prn"));
  EXPECT_FALSE(QuoteFileIndexes().has("1997.PRN"));
}

}  // namespace
}  // namespace stockscreen
