// A file beside the report, made and written on a thread of the run's pool while the report is
// written, and named there once the report is, each step a start-then-take task of the pool: so
// the run waits for little more than the report. Until it is named, no reader sees it; a file
// never named is removed.
#pragma once

#include <functional>
#include <string>

#include "platform/platform.h"
#include "threads/pool.h"
#include "threads/task.h"

namespace stockscreen {

class FileAhead {
 public:
  explicit FileAhead(ReadingPool& pool) : task_(pool) {}
  ~FileAhead();
  FileAhead(const FileAhead&) = delete;
  FileAhead& operator=(const FileAhead&) = delete;

  // Takes what the file needs before any of the files' threads starts, so that the run's own
  // thread allocates nothing while they run: the name `path` and `make`, which makes the text.
  void prepare(const std::string& path, std::function<std::string()> make);

  // Starts making the text with `make` and writing it to a new file for `path`, flushed to
  // disk, on a thread of the pool, once prepared. `make` must read nothing that the run changes
  // meanwhile.
  // Whatever fails there (no thread, no memory, no descriptor, a failed write) leaves the whole
  // file to result(), on the caller's thread, where a failure is the run's to report and
  // running out of memory throws std::bad_alloc as elsewhere in the run.
  void launch();

  // Deletes an older entry of the file's name (a link itself), if it was started: called before
  // the new report takes its name, so that no older file is ever left beside it. A failure
  // shows at the naming.
  void removeOlder() { deleteOlder(); }

  // Lets the file be named, once the report is: waits for its writing, then names it on a
  // thread of the pool. An older entry of the name is deleted (a link itself, never what it points
  // to; also when the new file could not be written, since it belongs to an older report) and the
  // new file takes the name. Without this the file is removed.
  void release();

  // Waits for the thread, if one was started.
  void wait() { task_.take(); }

  // Waits for the naming, after making, writing and naming the file here when the threads did
  // not; false when any step failed, and then nothing of the new file is left. Memory that runs
  // out while the file is made here throws std::bad_alloc.
  bool result();

  // The name the file takes, as given to start().
  const std::string& path() const { return path_; }

 private:
  enum class State { none, written, failed, named };

  // Runs a step on the thread: whatever fails leaves the whole file to result().
  template <typename Step>
  void onThread(Step step) noexcept;
  void write();
  void name();
  bool deleteOlder();  // true when the name is free

  PoolTask task_;
  std::string path_;
  std::function<std::string()> make_;
  State state_ = State::none;  // written by the thread, read after it is joined
  platform::NewFile file_;
};

}  // namespace stockscreen
