// The naming of a day's written report on a thread of the pool, for a range whose next day runs
// meanwhile: there the report's last bytes are written, the report flushed to disk, given its
// name and its directory flushed, as the run's own thread would do it, with nothing allocated
// on the thread.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/platform.h"
#include "threads/pool.h"
#include "threads/task.h"

namespace stockscreen {

class ReportNaming {
 public:
  explicit ReportNaming(ReadingPool& pool) : task_(pool) {}
  ~ReportNaming() { (void)named(); }
  ReportNaming(const ReportNaming&) = delete;
  ReportNaming& operator=(const ReportNaming&) = delete;

  // Starts naming the written report `file` `path` on a thread of the pool, which then owns
  // the file, after writing to it the report's last bytes `unwritten`, which the caller keeps
  // until named(). False when nothing was started: no thread or descriptor could be had, or
  // the name is longer than a name held without memory; `file` is then still the caller's to
  // write and name.
  bool start(platform::NewFile& file, const char* path, std::string_view unwritten = {});

  // Waits for the naming started; true when the report has its name, false when it failed and
  // nothing of the file is left. False as well when nothing was started.
  bool named();

  // The report's name, as given to start().
  const char* path() const { return path_; }

 private:
  // A name this short is held by a string without memory of its own, so the naming allocates
  // nothing (the report's names are eight digits).
  static constexpr std::size_t kMostPathBytes = 15;

  PoolTask task_;
  platform::NewFile file_;
  std::string_view unwritten_;
  char path_[kMostPathBytes + 1] = {};
  bool named_ = false;  // written by the thread, read after it is joined
};

}  // namespace stockscreen
