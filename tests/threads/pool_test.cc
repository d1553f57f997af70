// The pool of a run's threads: its budget of threads and descriptors spent and given back, a
// start that fails leaving the budget as it was, and the joins (of a ticket, and of the pool
// at its end) after which a task's work is the caller's.
#include "threads/pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "threads/task.h"

#if defined(__linux__)
#include <sys/resource.h>
#endif

namespace stockscreen {
namespace {

// Tasks that run until they are let go.
class Gate {
 public:
  auto task() {
    return [this] {
      ++running_;
      while (!open_.load()) std::this_thread::yield();
    };
  }
  void open() { open_ = true; }
  int running() const { return running_.load(); }

 private:
  std::atomic<bool> open_{false};
  std::atomic<int> running_{0};
};

// Starts tasks of `gate` until the pool refuses one; returns their tickets.
std::vector<ReadingPool::Ticket> startAll(ReadingPool& pool, Gate& gate, bool opensFile) {
  std::vector<ReadingPool::Ticket> tickets;
  for (unsigned i = 0; i <= ReadingPool::kMostThreads; ++i) {
    ReadingPool::Ticket ticket = pool.start(gate.task(), opensFile);
    if (ticket == ReadingPool::kNoThread) break;
    tickets.push_back(ticket);
  }
  return tickets;
}

TEST(ReadingPool, StartsThreadsUntilTheBudgetIsSpentAndAgainOnceJoined) {
  struct Case {
    ReadingPool::Budget budget;
    bool opensFile;
    std::size_t started;
  };
  const Case cases[] = {
      {{1, 4}, false, 0},
      {{0, 4}, false, 0},
      {{2, 0}, false, 1},
      {{4, 0}, false, 3},
      {{4, 0}, true, 0},
      {{4, 2}, true, 2},
      {{40, 40}, false, ReadingPool::kMostThreads},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.budget.threads << " threads, " << c.budget.descriptors
                                    << " descriptors, opens a file: " << c.opensFile);
    ReadingPool pool(c.budget);
    Gate gate;
    std::vector<ReadingPool::Ticket> tickets = startAll(pool, gate, c.opensFile);
    EXPECT_EQ(tickets.size(), c.started);
    gate.open();
    for (ReadingPool::Ticket ticket : tickets) pool.join(ticket);
    EXPECT_EQ(gate.running(), static_cast<int>(c.started));
    Gate again;
    std::vector<ReadingPool::Ticket> restarted = startAll(pool, again, c.opensFile);
    EXPECT_EQ(restarted.size(), c.started) << "the budget is given back at each join";
    again.open();
  }
}

// A task whose copy fails for want of memory, as a start may.
struct FailingCopy {
  FailingCopy() = default;
  FailingCopy(const FailingCopy& /*other*/) { throw std::bad_alloc(); }
  void operator()() const {}
};

TEST(ReadingPool, AFailedStartRunsNothingAndKeepsTheBudget) {
  ReadingPool pool(ReadingPool::Budget{3, 1});
  const FailingCopy failing;
  EXPECT_EQ(pool.start(failing, true), ReadingPool::kNoThread);
#if defined(__linux__)
  // Without address space for a thread's stack and headroom, no thread starts.
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = 1 << 20;
  std::atomic<bool> ran{false};
  ASSERT_EQ(setrlimit(RLIMIT_AS, &low), 0);
  // An emulator maps the memory of its program itself, under no limit of the program's.
  const bool limited = !platform::addressSpaceLeft(1 << 20);
  ReadingPool::Ticket refused = ReadingPool::kNoThread;
  if (limited) refused = pool.start([&ran] { ran = true; }, true);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);
  EXPECT_EQ(refused, ReadingPool::kNoThread);
  EXPECT_FALSE(ran.load());
#endif
  Gate gate;
  std::vector<ReadingPool::Ticket> tickets = startAll(pool, gate, false);
  EXPECT_EQ(tickets.size(), 2u);
  gate.open();
  for (ReadingPool::Ticket ticket : tickets) pool.join(ticket);
}

TEST(ReadingPool, AJoinedTasksWorkIsTheCallersAndThePoolJoinsTheRestAtItsEnd) {
  int written = 0;  // no atomic: the join orders the task's write before the read
  std::atomic<bool> late{false};
  {
    ReadingPool pool(ReadingPool::Budget{3, 0});
    ReadingPool::Ticket ticket = pool.start([&written] { written = 42; }, false);
    ASSERT_NE(ticket, ReadingPool::kNoThread);
    pool.join(ticket);
    EXPECT_EQ(written, 42);
    pool.join(ticket);  // once joined, nothing more
    pool.join(ReadingPool::kNoThread);
    ASSERT_NE(pool.start(
                  [&late] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    late = true;
                  },
                  false),
              ReadingPool::kNoThread);
  }
  EXPECT_TRUE(late.load());
}

// Work shared among the threads is done once for each index, whatever the budget and the
// count, and is done when the call returns.
TEST(ReadingPool, RunsEachIndexOnceOnItsThreads) {
  for (unsigned threads : {1u, 2u, 8u}) {
    for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{1000}}) {
      ReadingPool pool({threads, 0});
      std::vector<std::atomic<int>> done(count);
      auto work = [&done](std::size_t k) noexcept { ++done[k]; };
      pool.runEach(7, count, work);
      for (std::size_t k = 0; k < count; ++k) {
        EXPECT_EQ(done[k].load(), 1) << threads << " threads, index " << k << " of " << count;
      }
    }
  }
}

TEST(PoolTask, StartsOnceAndIsTakenOnce) {
  ReadingPool pool(ReadingPool::Budget{3, 0});
  int written = 0;
  PoolTask task(pool);
  EXPECT_FALSE(task.underWay());
  ASSERT_TRUE(task.start([&written] { written = 7; }, false));
  EXPECT_FALSE(task.start([&written] { written = 8; }, false)) << "one task at a time";
  task.take();
  EXPECT_FALSE(task.underWay());
  EXPECT_EQ(written, 7);
  ReadingPool alone(ReadingPool::Budget{1, 0});
  PoolTask none(alone);
  EXPECT_FALSE(none.start([&written] { written = 9; }, false));
  none.take();
  EXPECT_EQ(written, 7);
}

}  // namespace
}  // namespace stockscreen
