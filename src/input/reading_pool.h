// Every thread of a run: one pool with a budget of threads and descriptors, made by the run
// driver, from which the readings ahead and the readings in segments draw their helpers. It
// joins every thread it started before it is gone.
//
// The rules of its threads:
// - A thread never prints, never touches the stock table, and reports nothing: its result is
//   handed over only when the run's thread takes it, after joining the thread.
// - Any failure on a thread (no thread to be had, no memory, no descriptor, a read error) only
//   leaves the file to the reading in its turn on the run's thread, which then reads it exactly
//   as the plain reading does.
// - A thread reads only the open file of its own reading, by position, or a file it opened
//   itself, under a descriptor of the budget.
// - Every thread starts with a small stack; the allocator keeps one pool for all threads (see
//   platform::setUpProcess()), so that a thread takes no address space of its own beyond that.
// - Threads never change the outcome under a limit of memory: when an allocation on the run's
//   own thread fails, the pool gives back what its readings hold (it waits for the readings
//   under way, drops the results not taken yet) and goes on alone, starting no further thread,
//   and the allocation is tried again; the files read ahead are then read in their turn.
// - All atomics and locks of the readings live in this file.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>

#include "platform/compiler.h"
#include "platform/platform.h"
#include "text/line_reader.h"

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
  // to start one, or the pool went on alone; then nothing runs. `task` must not throw. A task
  // that `waitsForCaller` is not waited for when memory runs short.
  template <typename Task>
  Ticket start(Task&& task, bool opensFile, bool waitsForCaller = false) noexcept {
    if (budget_.threads <= 1) return kNoThread;  // a pool that starts no thread
    try {
      return startTask(std::function<void()>(std::forward<Task>(task)), opensFile, waitsForCaller);
    } catch (...) {
      return kNoThread;
    }
  }

  // Waits for the thread of `ticket` to end and gives its budget back; nothing for kNoThread.
  void join(Ticket ticket) noexcept;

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

  const Budget& budget() const { return budget_; }

  // A result read ahead that the pool drops when memory runs short, once its thread is joined.
  class Held {
   public:
    virtual void drop() noexcept = 0;

   protected:
    ~Held() = default;
  };
  static constexpr unsigned kMostHeld = 8;
  // Notes and forgets a held result; on the run's own thread only.
  void hold(Held* held) noexcept;
  void letGo(Held* held) noexcept;

 private:
  struct Slot {
    platform::Thread thread;
    std::function<void()> task;
    bool used = false;
    bool opensFile = false;
    bool waitsForCaller = false;
  };

  Ticket startTask(std::function<void()>&& task, bool opensFile, bool waitsForCaller) noexcept;
  static void runTask(void* slot);
  static void onMemoryShort();
  bool giveBack() noexcept;

  Budget budget_;
  std::mutex mutex_;
  unsigned freeThreads_;      // guarded by mutex_
  unsigned freeDescriptors_;  // guarded by mutex_
  Slot slots_[kMostThreads];  // `used` guarded by mutex_
  // What the run's own thread gives back when memory runs short.
  std::thread::id owner_;
  std::atomic<bool> alone_{false};
  Held* held_[kMostHeld] = {};
  bool handlesMemory_ = false;  // this pool's onMemoryShort() is the new-handler
  std::new_handler previousHandler_ = nullptr;
};

// The claims of the segments of one reading by the threads that read them, until a failure or
// the end of the file stops them all. The segments are cut into kMostStripes runs of adjacent
// ones; each thread starts on a run of its own and claims its segments in file order, then
// goes on with the next run that has segments left. So the file is read as a few streams of
// rising offsets, each of which the system's read-ahead follows (one thread alone reads the
// file from start to end), rather than as one stream cut into pieces that each start anew.
class SegmentClaims {
 public:
  static constexpr std::size_t kMostStripes = 4;

  explicit SegmentClaims(std::size_t most)
      : end_(most), stripeLength_((most + kMostStripes - 1) / kMostStripes) {}

  // The run a thread starts on, one of its own for each of the first kMostStripes threads.
  std::size_t firstStripe() { return readers_++ % kMostStripes; }

  // Claims the next segment of the thread now on run `stripe`: true and its number in `k`, or
  // false when none is left.
  bool claim(std::size_t& stripe, std::size_t& k) {
    for (std::size_t tried = 0; tried < kMostStripes && !failed_.load();) {
      std::size_t next = claimed_[stripe]++;
      k = stripe * stripeLength_ + next;
      if (next < stripeLength_ && k < end_.load()) return true;
      stripe = (stripe + 1) % kMostStripes;  // this run is read, or past the end of the file
      ++tried;
    }
    return false;
  }

  // Segment `k` is the first past the end of the file.
  void endAt(std::size_t k) {
    std::size_t e = end_.load();
    while (k < e && !end_.compare_exchange_weak(e, k)) {
    }
  }

  void fail() { failed_ = true; }
  bool failed() const { return failed_.load(); }

  // The segments of the file, once every thread is joined.
  std::size_t end() const { return end_.load(); }

 private:
  std::atomic<std::size_t> claimed_[kMostStripes] = {};  // of each run
  std::atomic<std::size_t> readers_{0};
  std::atomic<std::size_t> end_;  // the first segment past the end of the file
  std::atomic<bool> failed_{false};
  const std::size_t stripeLength_;  // the segments of each run
};

// The size of the regular file `path`, or 0 when it names none (a pipe, say, whose bytes only
// one reading may take).
inline std::uint64_t regularFileSize(const std::string& path) {
  return platform::regularFileSize(path.c_str()).value_or(0);
}

// A reading of an input file on a thread of the pool, while the caller does other work, so that
// its result is at hand when the caller's turn to read the file comes. A reading that did not
// get to the end of the file (it could not be opened or read, or memory ran out) leaves nothing
// to take, and the caller reads the file itself. So does a caller whose own open file is not
// the one read ahead (a new version was renamed over it meanwhile). A reading for which the
// budget has no thread or descriptor is not started. A build without the fast paths starts no
// thread.
template <typename Result>
class ReadAhead : public ReadingPool::Held {
 public:
  explicit ReadAhead(ReadingPool& pool) : pool_(pool) {}
  ~ReadAhead() {
    wait();
    pool_.letGo(this);
  }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Starts `read(file, result)` on the file `path`, opened on the thread, which returns false
  // when it cannot read the open file to its end, unless a reading was started already, the
  // budget has no thread or descriptor, or the file is no regular file of more than
  // `leastBytes`: a small file is read in its turn.
  template <typename Read>
  void start(const std::string& path, Read read, std::uint64_t leastBytes) {
    if (!kFastPaths || ticket_ != ReadingPool::kNoThread || regularFileSize(path) <= leastBytes) {
      return;
    }
    try {
      path_ = path;
    } catch (...) {
      return;  // without memory for the name, the caller reads the file in its turn
    }
    ticket_ = pool_.start(
        [this, read]() mutable {
          try {
            complete_ = readFile(read);
          } catch (...) {
            complete_ = false;
          }
          if (!complete_) result_ = Result();
        },
        true);
    if (ticket_ == ReadingPool::kNoThread) {
      path_.clear();
    } else {
      pool_.hold(this);
    }
  }

  // Drops the result, once the thread is joined: the file is read in its turn.
  void drop() noexcept override {
    complete_ = false;
    result_ = Result();
  }

  // Waits for the reading of the file `path`; when it read the whole file and that is the file
  // `opened` (the caller's own open file of that name), moves its result to `result` and
  // returns true.
  bool take(const std::string& path, platform::Handle opened, Result& result) {
    wait();
    pool_.letGo(this);
    if (!complete_ || path != path_ || !platform::sameFile(file_, platform::identityOf(opened))) {
      return false;
    }
    result = std::move(result_);
    complete_ = false;
    return true;
  }

 private:
  void wait() {
    pool_.join(ticket_);
    ticket_ = ReadingPool::kNoThread;
  }

  // On the thread: opens the file, notes which it is, and reads it.
  template <typename Read>
  bool readFile(Read& read) {
    platform::Handle file = platform::openInput(path_.c_str());
    if (file == platform::kNoHandle) return false;
    file_ = platform::identityOf(file);
    bool complete = false;
    try {
      complete = read(file, result_);
    } catch (...) {
      platform::closeInput(file);
      throw;
    }
    platform::closeInput(file);
    return complete;
  }

  ReadingPool& pool_;
  ReadingPool::Ticket ticket_ = ReadingPool::kNoThread;
  std::string path_;
  bool complete_ = false;        // written by the thread, read after it is joined
  platform::FileIdentity file_;  // the file read, likewise
  Result result_;
};

}  // namespace stockscreen
