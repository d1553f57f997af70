// Reading ahead: an input file read on another thread while earlier phases run, its result
// taken when the file's own phase comes, or nothing taken and the file read in its turn.
#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <utility>

#include "platform/platform.h"
#include "text/line_reader.h"

namespace stockscreen {

// The size of the regular file `path`, or 0 when it names none (a pipe, say, whose bytes only
// one reading may take).
inline std::uint64_t regularFileSize(const std::string& path) {
  return platform::regularFileSize(path.c_str()).value_or(0);
}

// A reading of an input file on a second thread, while the caller does other work, so that its
// result is at hand when the caller's turn to read the file comes. The thread prints nothing
// and reports nothing: a reading that did not get to the end of the file (it could not be
// opened or read, or memory ran out) leaves nothing to take, and the caller reads the file
// itself. So does a caller whose own open file is not the one read ahead (a new version was
// renamed over it meanwhile). A reading that cannot be started, for want of a thread or of
// memory, is not started. A build without the fast paths starts no thread.
template <typename Result>
class ReadAhead {
 public:
  ReadAhead() = default;
  ~ReadAhead() { wait(); }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Starts `read(file, result)` on the file `path`, opened on the thread, which returns false
  // when it cannot read the open file to its end, unless a reading was started already, no
  // thread can be started, or the file is no regular file of more than `leastBytes`: a small
  // file is read in its turn.
  template <typename Read>
  void start(const std::string& path, Read read, std::uint64_t leastBytes) {
    if (!kFastPaths || thread_.joinable() || regularFileSize(path) <= leastBytes) return;
    try {
      path_ = path;
      thread_ = std::thread([this, read] {
        try {
          complete_ = readFile(read);
        } catch (...) {
          complete_ = false;
        }
        if (!complete_) result_ = Result();
      });
    } catch (...) {
      // Without a thread (none could be started, or memory ran out while starting one) the
      // caller reads the file when its turn comes.
      path_.clear();
    }
  }

  // Waits for the reading of the file `path`; when it read the whole file and that is the file
  // `opened` (the caller's own open file of that name), moves its result to `result` and
  // returns true.
  bool take(const std::string& path, platform::Handle opened, Result& result) {
    wait();
    if (!complete_ || path != path_ || !platform::sameFile(file_, platform::identityOf(opened))) {
      return false;
    }
    result = std::move(result_);
    complete_ = false;
    return true;
  }

 private:
  void wait() {
    if (thread_.joinable()) thread_.join();
  }

  // On the thread: opens the file, notes which it is, and reads it.
  template <typename Read>
  bool readFile(Read& read) {
    platform::Handle file = platform::openInput(path_.c_str());
    if (file == platform::kNoHandle) return false;
    file_ = platform::identityOf(file);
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

  std::thread thread_;
  std::string path_;
  bool complete_ = false;        // written by the thread, read after it is joined
  platform::FileIdentity file_;  // the file read, likewise
  Result result_;
};

}  // namespace stockscreen
