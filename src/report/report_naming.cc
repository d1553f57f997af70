// A report named on a thread: its last write and the one step of the platform's naming, run
// there.
#include "report/report_naming.h"

#include <cstring>
#include <utility>

namespace stockscreen {

bool ReportNaming::start(platform::NewFile& file, const char* path, std::string_view unwritten) {
  std::size_t length = std::strlen(path);
  if (task_.underWay() || length > kMostPathBytes) return false;
  std::memcpy(path_, path, length + 1);
  file_ = std::move(file);
  file = platform::NewFile();
  named_ = false;
  unwritten_ = unwritten;
  auto name = [this]() noexcept {
    if (unwritten_.empty() ||
        platform::writeAll(file_.handle, unwritten_.data(), unwritten_.size())) {
      named_ = platform::publishNewFile(file_, path_);
    } else {
      platform::discardNewFile(file_);
    }
  };
  if (task_.start(name, true)) return true;
  file = std::move(file_);
  file_ = platform::NewFile();
  return false;
}

bool ReportNaming::named() {
  task_.take();
  return named_;
}

}  // namespace stockscreen
