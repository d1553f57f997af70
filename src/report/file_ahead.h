// A file beside the report, made and written on a second thread while the report is written,
// then named in its turn after the report, so that the run waits for little more than the
// report. Until it is named, no reader sees it; a file never named is removed.
#pragma once

#include <functional>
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

  // Starts making the text with `make` and writing it to a new file for `path`. When no thread
  // can start, or the thread runs out of memory, that is done on the caller's thread when the
  // file is named, where running out of memory throws std::bad_alloc as elsewhere in the run.
  void start(const std::string& path, std::function<std::string()> make);

  // Waits for the writing, deletes an older entry of the name (a link itself, never what it
  // points to; also when the new file could not be written, since it belongs to an older
  // report), and gives the new file the name, flushed to disk. False when any step failed;
  // nothing of the new file is left then.
  bool name();

 private:
  enum class State { none, written, failed };

  void write();
  void wait();

  std::string path_;
  std::function<std::string()> make_;
  std::thread thread_;
  State state_ = State::none;  // written by the thread, read after it is joined
  platform::NewFile file_;
};

}  // namespace stockscreen
