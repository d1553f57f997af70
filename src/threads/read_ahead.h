// A reading of an input file ahead, on a thread of the pool, while the run's thread does other
// work: started with the file's name, taken with the run's own open file of that name.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/compiler.h"
#include "platform/platform.h"
#include "threads/pool.h"
#include "threads/task.h"

namespace stockscreen {

// A reading of an input file on a thread of the pool, while the caller does other work, so that
// its result is at hand when the caller's turn to read the file comes. A reading that did not
// get to the end of the file (it could not be opened or read, or memory ran out) leaves nothing
// to take, and the caller reads the file itself. So does a caller whose own open file is not
// the version that was opened for the reading ahead (a new version was renamed over it, or the
// file was changed in place, while it was read or after). A reading for which the budget has no
// thread or descriptor is not started. A build without the fast paths starts no thread.
template <typename Result>
class ReadAhead : public ReadingPool::Held {
 public:
  explicit ReadAhead(ReadingPool& pool) : pool_(pool), task_(pool) {}
  ~ReadAhead() {
    task_.take();
    pool_.letGo(this);
  }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Starts `read(file, result)` on the file `path`, opened on the thread, which returns false
  // when it cannot read the open file to its end, unless a reading was started already, the
  // budget has no thread or descriptor, or the file is no regular file of more than
  // `leastBytes`: a small file is read in its turn.
  template <typename Read>
  void start(const std::string& path, Read read, std::uint64_t leastBytes) {
    // A pipe, say, has no size: its bytes go to the one reading in its turn.
    if (!kFastPaths || task_.underWay() ||
        platform::regularFileSize(path.c_str()).value_or(0) <= leastBytes) {
      return;
    }
    try {
      path_ = path;
    } catch (...) {
      return;  // without memory for the name, the caller reads the file in its turn
    }
    const bool started = task_.start(
        [this, read]() mutable {
          try {
            complete_ = readFile(read);
          } catch (...) {
            complete_ = false;
          }
          if (!complete_) result_ = Result();
        },
        true);
    if (started) {
      pool_.hold(this);
    } else {
      path_.clear();
    }
  }

  // The name of the file being read ahead; empty when no reading was started.
  const std::string& path() const { return path_; }

  // Drops the result, once the thread is joined: the file is read in its turn.
  void drop() noexcept override {
    complete_ = false;
    result_ = Result();
  }

  // Waits for the reading of the file `path`; when it read the whole file, and the version it
  // opened is still that of `opened` (the caller's own open file of that name), so that the file
  // did not change since the reading began, moves its result to `result` and returns true.
  bool take(const std::string& path, platform::Handle opened, Result& result) {
    task_.take();
    pool_.letGo(this);
    if (!complete_ || path != path_ || !platform::sameVersion(file_, platform::versionOf(opened))) {
      return false;
    }
    result = std::move(result_);
    complete_ = false;
    return true;
  }

  // The version of the file that the result last taken was read of.
  const platform::FileVersion& versionTaken() const { return file_; }

 private:
  // On the thread: opens the file, notes which version it is, and reads it.
  template <typename Read>
  bool readFile(Read& read) {
    platform::Handle file = platform::openInput(path_.c_str());
    if (file == platform::kNoHandle) return false;
    file_ = platform::versionOf(file);
    bool complete = false;
    try {
      complete = read(file, result_);
    } catch (...) {
      platform::closeInput(file);
      throw;
    }
    platform::closeInput(file);
    return complete;
  }

  ReadingPool& pool_;
  PoolTask task_;
  std::string path_;
  bool complete_ = false;       // written by the thread, read after it is joined
  platform::FileVersion file_;  // the version of the file read, likewise
  Result result_;
};

}  // namespace stockscreen
