// A file beside the report, made and written on a second thread while the report is written,
// and named there once the report is: so the run waits for little more than the report. Until
// it is named, no reader sees it; a file never named is removed.
#pragma once

#include <functional>
#include <future>
#include <string>
#include <thread>

#include "platform/platform.h"

namespace stockscreen {

class FileAhead {
 public:
  FileAhead() = default;
  ~FileAhead();
  FileAhead(const FileAhead&) = delete;
  FileAhead& operator=(const FileAhead&) = delete;

  // Starts making the text with `make` and writing it to a new file for `path`, flushed to
  // disk. When no thread can start, or the thread runs out of memory, that is done on the
  // caller's thread by result(), where running out of memory throws std::bad_alloc as
  // elsewhere in the run.
  void start(const std::string& path, std::function<std::string()> make);

  // Lets the file be named, once the report is: an older entry of the name is deleted (a link
  // itself, never what it points to; also when the new file could not be written, since it
  // belongs to an older report) and the new file takes the name. Without this the file is
  // removed.
  void release();

  // Waits for the naming; false when any step failed, and then nothing of the new file is left.
  bool result();

 private:
  enum class State { none, written, failed, named };

  void write();
  void name();
  void wait();

  std::string path_;
  std::function<std::string()> make_;
  std::thread thread_;
  std::promise<bool> released_;
  bool releaseSent_ = false;
  State state_ = State::none;  // written by the thread, read after it is joined
  platform::NewFile file_;
};

}  // namespace stockscreen
