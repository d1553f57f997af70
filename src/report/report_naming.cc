// A report named on a thread: the one step of the platform's naming, run there.
#include "report/report_naming.h"

#include <cstring>
#include <utility>

namespace stockscreen {

bool ReportNaming::start(platform::NewFile& file, const char* path) {
  std::size_t length = std::strlen(path);
  if (task_.underWay() || length > kMostPathBytes) return false;
  std::memcpy(path_, path, length + 1);
  file_ = std::move(file);
  file = platform::NewFile();
  named_ = false;
  if (task_.start([this]() noexcept { named_ = platform::publishNewFile(file_, path_); }, true)) {
    return true;
  }
  file = std::move(file_);
  file_ = platform::NewFile();
  return false;
}

bool ReportNaming::named() {
  task_.take();
  return named_;
}

}  // namespace stockscreen
