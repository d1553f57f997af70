// One file beside the report, made and written on a thread of the pool and named once the
// report is.
#include "report/file_ahead.h"

#include <utility>

namespace stockscreen {

FileAhead::~FileAhead() {
  if (!releaseSent_) released_.set_value(false);
  wait();
  if (state_ == State::written) platform::discardNewFile(file_);
}

void FileAhead::prepare(const std::string& path, std::function<std::string()> make) {
  path_ = path;
  make_ = std::move(make);
}

void FileAhead::launch() {
  if (!make_) return;
  releasedOnThread_ = released_.get_future();
  ticket_ = pool_.start([this]() noexcept { makeAhead(); }, true, true);
}

void FileAhead::makeAhead() noexcept {
  try {
    write();
    if (releasedOnThread_.get() && state_ == State::written) name();
  } catch (...) {
    if (state_ == State::written) platform::discardNewFile(file_);
    state_ = State::failed;
  }
  // Anything but the named file is done again on the caller's thread, which alone reports.
  if (state_ == State::failed) state_ = State::none;
}

void FileAhead::release() {
  releaseSent_ = true;
  released_.set_value(true);
}

bool FileAhead::result() {
  wait();
  if (state_ == State::none) {
    write();
    name();
  }
  return state_ == State::named;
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

bool FileAhead::deleteOlder() {
  const char* path = path_.c_str();
  return path_.empty() || !platform::entryExists(path) || platform::deleteFile(path) == 0;
}

void FileAhead::name() {
  // An older file goes in any case: it would not agree with the new report.
  bool deleted = deleteOlder();
  if (state_ != State::written) return;
  state_ = State::failed;  // from here on the new file is named or gone
  if (!deleted) {
    platform::discardNewFile(file_);
  } else if (platform::publishNewFile(file_, path_.c_str())) {
    state_ = State::named;
  }
}

void FileAhead::wait() {
  pool_.join(ticket_);
  ticket_ = ReadingPool::kNoThread;
}

}  // namespace stockscreen
