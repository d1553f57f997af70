// The latest of the values that the threads of a range make one after another, read by the
// others meanwhile: a reader holds what it took for as long as it needs it, whatever is kept
// after it.
#pragma once

#include <memory>
#include <utility>

#include "threads/mutex.h"

namespace stockscreen {

template <typename T>
class Latest {
 public:
  // What is kept now, or none.
  std::shared_ptr<const T> get() EXCLUDES(mutex_) {
    MutexLock hold(mutex_);
    return value_;
  }

  // Keeps `value` instead of what is kept, unless `older(*value, kept)` tells that it was made
  // of something older than that.
  template <typename Older>
  void keep(std::shared_ptr<const T> value, Older older) EXCLUDES(mutex_) {
    std::shared_ptr<const T> replaced;  // let go outside the lock
    MutexLock hold(mutex_);
    if (value_ && older(*value, *value_)) return;
    replaced = std::exchange(value_, std::move(value));
  }

 private:
  Mutex mutex_;
  std::shared_ptr<const T> value_ GUARDED_BY(mutex_);
};

}  // namespace stockscreen
