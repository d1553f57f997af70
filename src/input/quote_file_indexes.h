// The indexes of the trading days of the quote files of a range of days, each file read once for
// the runs of all its days: a run takes a file's index only while the file it opens is the
// version indexed (the same file, of the same size and modification time), and reads the file
// itself otherwise.
#pragma once

#include <string>
#include <vector>

#include "input/day_index.h"
#include "platform/platform.h"

namespace stockscreen {

class QuoteFileIndexes {
 public:
  // An index kept, and the version of the file it was read of.
  struct Kept {
    std::string path;
    platform::FileVersion version;
    TradingDayIndex index;
  };

  // Keeps `index`, read wholly of the version `version` of the regular file `path`.
  void keep(const std::string& path, const platform::FileVersion& version, TradingDayIndex&& index);

  // Whether an index of a file of the name `path` is kept.
  bool has(const std::string& path) const;

  // The index of `path` when `opened`, the version of the caller's own open file of that name,
  // is the version indexed; else nullptr.
  const Kept* of(const std::string& path, const platform::FileVersion& opened) const;

 private:
  std::vector<Kept> files_;
};

}  // namespace stockscreen
