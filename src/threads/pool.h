// Every thread of a run: one pool with a budget of threads and descriptors, made by the run
// driver, from which the readings ahead, the readings in segments, the files beside the report
// and a range's days computed ahead draw their threads. It joins every thread it started
// before it is gone. The rules its threads keep are those of docs/reading-engine.md ("The rules
// of the threads"); the lock rules are the annotations below, which Clang checks.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <new>
#include <thread>
#include <utility>

#include "platform/compiler.h"
#include "platform/platform.h"
#include "threads/mutex.h"

namespace stockscreen {

class ReadingPool {
 public:
  // What a run may use at once: threads, the run's own one included, and descriptors for the
  // files that readings ahead open on their threads.
  struct Budget {
    unsigned threads = 1;
    unsigned descriptors = 0;
  };

  static constexpr unsigned kMostThreads = 12;

  // At most one thread per processor the process may run on, and kMostThreads; of the
  // descriptors that the process may still open, all but those the run's thread needs itself
  // (one input file, or the report and its directory, at a time).
  static Budget ofMachine();

  explicit ReadingPool(Budget budget);
  ~ReadingPool();
  ReadingPool(const ReadingPool&) = delete;
  ReadingPool& operator=(const ReadingPool&) = delete;

  // A thread of the pool, or none.
  using Ticket = int;
  static constexpr Ticket kNoThread = -1;

  // Starts `task` on a thread of the budget, with a descriptor of the budget as well when it
  // `opensFile`. kNoThread when the budget has none left, or no thread or memory could be had
  // to start one, or the pool went on alone; then nothing runs. `task` must not throw.
  template <typename Task>
  Ticket start(Task&& task, bool opensFile) noexcept {
    if (budget_.threads <= 1) return kNoThread;  // a pool that starts no thread
    try {
      return startTask(std::function<void()>(std::forward<Task>(task)), opensFile);
    } catch (...) {
      return kNoThread;
    }
  }

  // Waits for the thread of `ticket` to end and gives its budget back; nothing for kNoThread.
  // Only the thread that started it joins it (and the pool, at its end).
  void join(Ticket ticket) noexcept EXCLUDES(mutex_);

  // Runs `helper()` on up to `helpers` threads of the budget and `caller()` on the calling
  // thread at once, and returns once all have ended. `helper` must not throw; what `caller`
  // throws is thrown on once the helpers are joined.
  template <typename Helper, typename Caller>
  void runOnThreads(unsigned helpers, Helper& helper, Caller&& caller) {
    Ticket tickets[kMostThreads];
    unsigned started = 0;
    while (started < helpers && started < kMostThreads) {
      Ticket ticket = start([&helper] { helper(); }, false);
      if (ticket == kNoThread) break;
      tickets[started++] = ticket;
    }
    try {
      caller();
    } catch (...) {
      for (unsigned i = 0; i < started; ++i) join(tickets[i]);
      throw;
    }
    for (unsigned i = 0; i < started; ++i) join(tickets[i]);
  }

  // Runs `work(k)` for each k from 0 below `count`, once each, shared among up to `helpers`
  // threads of the budget and the calling thread, and returns once all are done. `work` must
  // not throw.
  template <typename Work>
  void runEach(unsigned helpers, std::size_t count, Work& work) {
    std::atomic<std::size_t> next{0};
    auto share = [&next, count, &work]() noexcept {
      for (std::size_t k; (k = next++) < count;) work(k);
    };
    runOnThreads(helpers, share, share);
  }

  // A result read ahead that the pool drops when memory runs short, once its thread is joined.
  class Held {
   public:
    virtual void drop() noexcept = 0;

   protected:
    ~Held() = default;
  };
  // The readings ahead of one day at a time, with room to spare.
  static constexpr unsigned kMostHeld = 12;
  // Notes and forgets a held result; on the run's own thread only.
  void hold(Held* held) noexcept;
  void letGo(Held* held) noexcept;

 private:
  // A thread and its task, touched by the thread that started it: the task is set before the
  // thread starts and cleared after its join.
  struct Slot {
    platform::Thread thread;
    std::function<void()> task;
  };
  // Whether a slot is in use, and what it took of the budget.
  struct Use {
    bool used = false;
    bool opensFile = false;
    bool byOwner = false;  // started on the run's own thread
  };

  Ticket startTask(std::function<void()>&& task, bool opensFile) noexcept EXCLUDES(mutex_);
  Ticket takeSlot(bool opensFile) REQUIRES(mutex_);
  void giveSlotBack(Ticket ticket) REQUIRES(mutex_);
  static void runTask(void* slot);
  static void onMemoryShort();
  bool giveBack() noexcept EXCLUDES(mutex_);

  Budget budget_;
  Mutex mutex_;
  unsigned freeThreads_ GUARDED_BY(mutex_);
  unsigned freeDescriptors_ GUARDED_BY(mutex_);
  Use uses_[kMostThreads] GUARDED_BY(mutex_);
  Slot slots_[kMostThreads];
  // What the run's own thread gives back when memory runs short.
  std::thread::id owner_;
  std::atomic<bool> alone_{false};
  Held* held_[kMostHeld] = {};  // on the run's own thread only
  bool handlesMemory_ = false;  // this pool's onMemoryShort() is the new-handler
  std::new_handler previousHandler_ = nullptr;
};

}  // namespace stockscreen
