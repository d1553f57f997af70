// The making, writing and naming of a file beside the report, on a thread of the pool or on the
// run's own thread.
#include "report/file_ahead.h"

#include <utility>

namespace stockscreen {

FileAhead::~FileAhead() {
  wait();
  if (state_ == State::written) platform::discardNewFile(file_);
}

void FileAhead::prepare(const std::string& path, std::function<std::string()> make) {
  path_ = path;
  make_ = std::move(make);
}

void FileAhead::launch() {
  if (make_) (void)task_.start([this]() noexcept { onThread([this] { make(); }); }, true);
}

void FileAhead::release() {
  wait();
  if (state_ == State::made) {
    (void)task_.start(
        [this]() noexcept {
          onThread([this] {
            write();
            name();
          });
        },
        true);
  }
}

template <typename Step>
void FileAhead::onThread(Step step) noexcept {
  try {
    step();
  } catch (...) {
    if (state_ == State::written) platform::discardNewFile(file_);
    state_ = State::failed;
  }
  // Anything but the made text or the named file is done again on the caller's thread, which
  // alone reports.
  if (state_ == State::failed) {
    std::string().swap(text_);
    state_ = State::none;
  }
}

bool FileAhead::result() {
  wait();
  if (state_ == State::none || state_ == State::made) write();
  if (state_ != State::named) name();
  return state_ == State::named;
}

void FileAhead::make() {
  text_ = make_();
  state_ = State::made;
}

void FileAhead::write() {
  if (state_ != State::made) make();
  std::string text = std::move(text_);
  std::string().swap(text_);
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

}  // namespace stockscreen
