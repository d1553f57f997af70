// The gates of a chain of steps on threads: each step done after the step before it, whatever
// the order in which the threads come to it, and what a step opens its gate with reaching the
// steps after it.
#include "threads/turn_gate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "threads/mutex.h"

namespace stockscreen {
namespace {

TEST(TurnGate, EachStepWaitsForTheOneBeforeItAndLearnsWhetherAllBeforeItPassed) {
  const struct {
    std::vector<bool> passes;   // of each step
    std::vector<bool> learned;  // what each step's gate opens with: it and all before passed
  } cases[] = {
      {{true, true, true, true}, {true, true, true, true}},
      {{true, false, true, true}, {true, false, false, false}},
      {{false, true}, {false, false}},
  };
  for (const auto& c : cases) {
    const std::size_t steps = c.passes.size();
    std::vector<std::shared_ptr<TurnGate>> gates;
    for (std::size_t k = 0; k < steps; ++k) gates.push_back(std::make_shared<TurnGate>());
    Mutex mutex;
    std::vector<std::size_t> order;
    std::vector<std::thread> threads;
    // The later a step, the sooner its thread comes to its gate.
    for (std::size_t k = steps; k-- > 0;) {
      threads.emplace_back([&, k] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5 * k));
        const bool before = k == 0 || gates[k - 1]->wait();
        {
          MutexLock hold(mutex);
          order.push_back(k);
        }
        const bool passed = before && c.passes[k];
        gates[k]->open(passed);
        gates[k]->open(!passed);  // a gate opens once
      });
    }
    for (std::thread& thread : threads) thread.join();
    std::vector<std::size_t> inOrder;
    for (std::size_t k = 0; k < steps; ++k) inOrder.push_back(k);
    EXPECT_EQ(order, inOrder);
    for (std::size_t k = 0; k < steps; ++k) EXPECT_EQ(gates[k]->wait(), c.learned[k]) << k;
  }
}

}  // namespace
}  // namespace stockscreen
