// The fault-injection library (tests/fault/fault_injection.cc) as the end-to-end tests load it
// into a run of the tool: its environment, and the runs that count the calls of one kind and
// then fail each call a run reaches.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "e2e/run_options.h"
#include "test_files.h"

namespace stockscreen::testing {

// The name of the environment variable that makes every run of the tool refuse unnamed files
// (O_TMPFILE), through the fault-injection library, as a file system without them would.
inline constexpr const char* kRefuseUnnamedFiles = "STOCKSCREEN_TEST_REFUSE_UNNAMED_FILES";

// The environment of a run with the fault-injection library loaded and its `settings`
// (FAULT_KIND=..., and so on), with what the sanitizers need beside such a library.
std::vector<std::string> faultLibraryEnvironment(std::vector<std::string> settings);

// True when this test run refuses unnamed files to every run of the tool.
bool unnamedFilesRefused();

// The calls of one kind that a run reaches: `settings` (FAULT_KIND=... and whatever else the
// runs take) go into the environment of every run, after `base`'s own entries. A test runs the
// tool once with counting(), reads reached(), then fails each call with failEach.
class ReachableFaults {
 public:
  explicit ReachableFaults(std::vector<std::string> settings, RunOptions base = {});

  // A run that lets every call through and has the library count them.
  RunOptions counting() const;
  // The calls that the last run with counting() made.
  unsigned long reached() const;
  // A run whose call `at` (from 1) fails, and the calls after it as FAULT_RUN says.
  RunOptions failing(unsigned long at) const;

  // The calls from 1 to `last` that failEach fails: each one unless `next` gives the call after
  // `at`.
  using Step = std::function<unsigned long(unsigned long at)>;
  // Calls `fail` with each call `at` and failing(at), stopping at the first that fails the test
  // (a broken run then reports one call, not hundreds).
  void failEach(unsigned long last,
                const std::function<void(unsigned long at, const RunOptions& options)>& fail,
                const Step& next = {}) const;

 private:
  std::vector<std::string> settings_;
  RunOptions base_;
  TempDir side_;
};

}  // namespace stockscreen::testing
