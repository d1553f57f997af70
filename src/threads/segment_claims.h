// The claims of the segments of one reading in segments by the threads that read them: which
// segment each thread reads next, the end of the file found meanwhile, and a failure that stops
// them all. Its atomics are the only state the threads of such a reading share.
#pragma once

#include <atomic>
#include <cstddef>

namespace stockscreen {

// The claims of the segments of one reading by the threads that read them, until a failure or
// the end of the file stops them all. The segments are cut into one run of adjacent ones per
// thread that reads them (at most kMostStripes); each thread starts on a run of its own and claims
// its segments in file order, then goes on with the next run that has segments left. So the file is
// read as a few streams of rising offsets, each of which the system's read-ahead follows (one
// thread alone reads the file from start to end), rather than as one stream cut into pieces that
// each start anew.
class SegmentClaims {
 public:
  static constexpr std::size_t kMostStripes = 8;

  // The claims of `most` segments read by `stripes` threads (1 to kMostStripes).
  SegmentClaims(std::size_t most, std::size_t stripes)
      : end_(most), stripes_(stripes), stripeLength_((most + stripes - 1) / stripes) {}

  // The run a thread starts on, one of its own for each of the first `stripes` threads.
  std::size_t firstStripe() { return readers_++ % stripes_; }

  // Claims the next segment of the thread now on run `stripe`: true and its number in `k`, or
  // false when none is left.
  bool claim(std::size_t& stripe, std::size_t& k) {
    for (std::size_t tried = 0; tried < stripes_ && !failed_.load();) {
      std::size_t next = claimed_[stripe]++;
      k = stripe * stripeLength_ + next;
      if (next < stripeLength_ && k < end_.load()) return true;
      stripe = (stripe + 1) % stripes_;  // this run is read, or past the end of the file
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
  const std::size_t stripes_;
  const std::size_t stripeLength_;  // the segments of each run
};

}  // namespace stockscreen
