// The kept indexes of a range's quote files, and the test of whether an open file is the
// version indexed.
#include "input/quote_file_indexes.h"

#include <utility>

namespace stockscreen {

void QuoteFileIndexes::keep(const std::string& path, const platform::FileVersion& version,
                            TradingDayIndex&& index) {
  files_.push_back(Kept{path, version, std::move(index)});
}

bool QuoteFileIndexes::has(const std::string& path) const {
  for (const Kept& file : files_) {
    if (file.path == path) return true;
  }
  return false;
}

const QuoteFileIndexes::Kept* QuoteFileIndexes::of(const std::string& path,
                                                   const platform::FileVersion& opened) const {
  for (const Kept& file : files_) {
    if (file.path == path && platform::sameVersion(file.version, opened)) return &file;
  }
  return nullptr;
}

}  // namespace stockscreen
