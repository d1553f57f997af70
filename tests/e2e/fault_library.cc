// The fault-injection library's environment and the runs that fail each reachable call.
#include "e2e/fault_library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

namespace stockscreen::testing {

std::vector<std::string> faultLibraryEnvironment(std::vector<std::string> settings) {
  // The macro must expand to a string literal, since it is joined to the prefix at compile time.
  settings.insert(settings.begin(), "LD_PRELOAD=" FAULT_INJECTION_LIBRARY);
#ifdef STOCKSCREEN_SANITIZED
  settings.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
#endif
  return settings;
}

bool unnamedFilesRefused() {
  const char* value = std::getenv(kRefuseUnnamedFiles);
  // Only the exact text "1" counts; unset, empty or "0" gives false.
  return value != nullptr && std::string(value) == "1";
}

ReachableFaults::ReachableFaults(std::vector<std::string> settings, RunOptions base)
    : settings_(std::move(settings)), base_(std::move(base)) {}

RunOptions ReachableFaults::counting() const {
  RunOptions options = base_;
  std::vector<std::string> settings = settings_;
  // Calls are numbered from 1, so 0 selects none of them. The count goes to the file that
  // reached() parses.
  settings.insert(settings.end(), {"FAULT_AT=0", "FAULT_COUNT=" + side_.file("count")});
  for (std::string& entry : faultLibraryEnvironment(settings)) {
    options.environment.push_back(std::move(entry));
  }
  return options;
}

// Needs a finished counting() run first: std::stoul throws when the text holds no number.
unsigned long ReachableFaults::reached() const { return std::stoul(readFile(side_.file("count"))); }

RunOptions ReachableFaults::failing(unsigned long at) const {
  RunOptions options = base_;
  std::vector<std::string> settings = settings_;
  settings.push_back("FAULT_AT=" + std::to_string(at));
  for (std::string& entry : faultLibraryEnvironment(settings)) {
    options.environment.push_back(std::move(entry));
  }
  return options;
}

void ReachableFaults::failEach(
    unsigned long last,
    const std::function<void(unsigned long at, const RunOptions& options)>& fail,
    const Step& next) const {
  // HasFailure() stays true once set, so an earlier non-fatal failure would otherwise end the loop
  // after its first call. With one, only a fatal failure stops it.
  const bool failedBefore = ::testing::Test::HasFailure();
  // `next` must return more than `at`, or the loop repeats calls; a `last` of 0 runs nothing.
  for (unsigned long at = 1; at <= last; at = next ? next(at) : at + 1) {
    fail(at, failing(at));
    if (::testing::Test::HasFatalFailure() || (!failedBefore && ::testing::Test::HasFailure())) {
      return;
    }
  }
}

}  // namespace stockscreen::testing
