// The indexes of the trading days of the quote files of a range of days, each file read once for
// the runs of all its days: a run takes a file's index only while the file it opens is the one
// indexed, of the same size, and reads the file itself otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input/day_index.h"
#include "platform/platform.h"

namespace stockscreen {

class QuoteFileIndexes {
 public:
  // Keeps `index`, read of the open regular file `file` of the name `path` while its size was
  // `size`.
  void keep(const std::string& path, platform::Handle file, std::uint64_t size,
            TradingDayIndex&& index);

  // Whether an index of a file of the name `path` is kept.
  bool has(const std::string& path) const;

  // The index of `path` when `opened`, the caller's own open file of that name, is the file
  // indexed and still of its size; else nullptr.
  const TradingDayIndex* of(const std::string& path, platform::Handle opened) const;

 private:
  struct File {
    std::string path;
    platform::FileIdentity identity;
    std::uint64_t size;
    TradingDayIndex index;
  };

  std::vector<File> files_;
};

}  // namespace stockscreen
