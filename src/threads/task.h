// A start-then-take task of the pool: work started on a thread of the pool by one thread and
// taken by that same thread, which waits for its end; until then the starter leaves alone
// whatever the work writes, and afterwards it is the starter's. The work never waits for its
// starter, so the pool may join it at any time.
#pragma once

#include <utility>

#include "threads/pool.h"

namespace stockscreen {

class PoolTask {
 public:
  explicit PoolTask(ReadingPool& pool) : pool_(pool) {}
  ~PoolTask() { take(); }
  PoolTask(const PoolTask&) = delete;
  PoolTask& operator=(const PoolTask&) = delete;

  // Starts `work()` on a thread of the pool, with a descriptor of the budget when it
  // `opensFile`, unless this task is under way already; false when it did not start, and then
  // nothing runs. `work` must not throw.
  template <typename Work>
  bool start(Work&& work, bool opensFile) noexcept {
    if (underWay()) return false;
    ticket_ = pool_.start(std::forward<Work>(work), opensFile);
    return underWay();
  }

  // Started and not taken yet.
  bool underWay() const { return ticket_ != ReadingPool::kNoThread; }

  // Waits for the work to end, if it was started.
  void take() noexcept {
    pool_.join(ticket_);
    ticket_ = ReadingPool::kNoThread;
  }

 private:
  ReadingPool& pool_;
  ReadingPool::Ticket ticket_ = ReadingPool::kNoThread;
};

}  // namespace stockscreen
