// A file beside the report, made on a thread of the run's pool while the report is written, and
// written, flushed and named there once the report is on disk, each step a start-then-take task
// of the pool: so the run waits for little more than the report, and the file never takes the
// disk space that the report needs. Until it is named, no reader sees it; a file never named is
// removed.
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

  // Starts making the text with `make` on a thread of the pool, once prepared. `make` must read
  // nothing that the run changes meanwhile.
  // Whatever fails there (no thread, no memory) leaves the whole file to result(), on the
  // caller's thread, where a failure is the run's to report and running out of memory throws
  // std::bad_alloc as elsewhere in the run.
  void launch();

  // Makes the text with `make` here and now, once prepared: a day computed ahead on a thread
  // of its own does, so that its turn only writes the file. Throws std::bad_alloc when memory
  // runs out.
  void makeNow() {
    if (make_) make();
  }

  // Deletes an older entry of the file's name (a link itself), if it was prepared: called before
  // the older report is deleted, so that no older file is ever left without its report or beside
  // a new one. A failure shows at the naming.
  void removeOlder() { deleteOlder(); }

  // Lets the file be written and named, once the report is on disk: waits for its text, then
  // writes it to a new file, flushes it and names it on a thread of the pool. An older entry of
  // the name is deleted (a link itself, never what it points to; also when the new file could
  // not be written, since it belongs to an older report) and the new file takes the name.
  // Without this the file is removed.
  void release();

  // Waits for the thread, if one was started.
  void wait() { task_.take(); }

  // Waits for the naming, after making, writing and naming the file here when the threads did
  // not; false when any step failed, and then nothing of the new file is left. Memory that runs
  // out while the file is made here throws std::bad_alloc.
  bool result();

  // The name the file takes, as given to prepare().
  const std::string& path() const { return path_; }

 private:
  enum class State { none, made, written, failed, named };

  // Runs a step on the thread: whatever fails leaves the whole file to result().
  template <typename Step>
  void onThread(Step step) noexcept;
  void make();
  void write();
  void name();
  bool deleteOlder();  // true when the name is free

  PoolTask task_;
  std::string path_;
  std::function<std::string()> make_;
  std::string text_;           // made, not yet written
  State state_ = State::none;  // written by the thread, read after it is joined
  platform::NewFile file_;
};

}  // namespace stockscreen
