#include "report/file_ahead.h"

#include <new>
#include <system_error>
#include <utility>

namespace stockscreen {

FileAhead::~FileAhead() {
  wait();
  if (state_ == State::written) platform::discardNewFile(file_);
}

void FileAhead::start(const std::string& path, std::function<std::string()> make) {
  path_ = path;
  make_ = std::move(make);
  try {
    thread_ = std::thread([this] {
      try {
        write();
      } catch (const std::bad_alloc&) {
        state_ = State::none;
      }
    });
  } catch (const std::system_error&) {
    // written on the caller's thread when named
  }
}

void FileAhead::write() {
  std::string text = make_();
  if (!platform::createNewFile(path_.c_str(), file_)) {
    state_ = State::failed;
  } else if (!platform::writeAll(file_.handle, text.data(), text.size()) ||
             !platform::flushNewFile(file_)) {
    platform::discardNewFile(file_);
    state_ = State::failed;
  } else {
    state_ = State::written;
  }
}

void FileAhead::wait() {
  if (thread_.joinable()) thread_.join();
}

bool FileAhead::name() {
  wait();
  if (state_ == State::none) write();
  // An older file goes in any case: it would not agree with the new report.
  const char* path = path_.c_str();
  bool deleted = !platform::entryExists(path) || platform::deleteFile(path) == 0;
  if (state_ != State::written) return false;
  state_ = State::failed;  // from here on the new file is named or gone
  if (!deleted) {
    platform::discardNewFile(file_);
    return false;
  }
  return platform::publishNewFile(file_, path);
}

}  // namespace stockscreen
