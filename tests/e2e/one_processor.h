// A scope in which the runs that a test starts may use the first processor of the test's process
// only, and so read and write on no thread but their own: the run that every run with threads
// must equal.
#pragma once

#ifdef __linux__
#include <sched.h>
#endif

namespace stockscreen::testing {

// Linux only; elsewhere nothing changes.
class OneProcessor {
 public:
  OneProcessor() {
#ifdef __linux__
    if (::sched_getaffinity(0, sizeof all_, &all_) != 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &all_)) {
        CPU_SET(cpu, &one);
        break;
      }
    }
    set_ = ::sched_setaffinity(0, sizeof one, &one) == 0;
#endif
  }
  ~OneProcessor() {
#ifdef __linux__
    if (set_) ::sched_setaffinity(0, sizeof all_, &all_);
#endif
  }
  OneProcessor(const OneProcessor&) = delete;
  OneProcessor& operator=(const OneProcessor&) = delete;

 private:
#ifdef __linux__
  cpu_set_t all_;
  bool set_ = false;
#endif
};

}  // namespace stockscreen::testing
