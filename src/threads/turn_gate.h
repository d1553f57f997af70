// A gate between the steps of a chain that run on the pool's threads and must happen one after
// another: each step waits for the gate of the step before it, then opens its own, once, with
// what the later steps need to know of it. A step never waits for a later one.
#pragma once

#include <condition_variable>

#include "threads/mutex.h"

namespace stockscreen {

class TurnGate {
 public:
  TurnGate() = default;
  TurnGate(const TurnGate&) = delete;
  TurnGate& operator=(const TurnGate&) = delete;

  // Opens the gate with `passed`, unless it is open already.
  void open(bool passed) EXCLUDES(mutex_) {
    {
      MutexLock hold(mutex_);
      if (open_) return;
      open_ = true;
      passed_ = passed;
    }
    opened_.notify_all();
  }

  // Waits until the gate is open, and gives what it was opened with.
  bool wait() EXCLUDES(mutex_) {
    MutexLock hold(mutex_);
    while (!open_) opened_.wait(mutex_);
    return passed_;
  }

 private:
  Mutex mutex_;
  std::condition_variable_any opened_;
  bool open_ GUARDED_BY(mutex_) = false;
  bool passed_ GUARDED_BY(mutex_) = false;
};

}  // namespace stockscreen
