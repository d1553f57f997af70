// The kept indexes of a range's quote files, and the test of whether an open file is the one
// indexed.
#include "input/quote_file_indexes.h"

#include <utility>

namespace stockscreen {

void QuoteFileIndexes::keep(const std::string& path, platform::Handle file, std::uint64_t size,
                            TradingDayIndex&& index) {
  files_.push_back(File{path, platform::identityOf(file), size, std::move(index)});
}

bool QuoteFileIndexes::has(const std::string& path) const {
  for (const File& file : files_) {
    if (file.path == path) return true;
  }
  return false;
}

const TradingDayIndex* QuoteFileIndexes::of(const std::string& path,
                                            platform::Handle opened) const {
  for (const File& file : files_) {
    if (file.path == path && platform::sameFile(file.identity, platform::identityOf(opened)) &&
        platform::regularFileSizeOf(opened) == file.size) {
      return &file.index;
    }
  }
  return nullptr;
}

}  // namespace stockscreen
