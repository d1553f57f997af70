// Shared by the fuzz targets: a private scratch directory and whole-file writing, and the
// check that stops a target on a finding.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace stockscreen::fuzz {

// A directory of this process's own, made on first use.
const std::string& scratchDirectory();

// Writes bytes to a file of that name in the scratch directory and returns its path.
std::string writeScratchFile(const std::string& name, const std::string& bytes);

// Ends the run with a message, which libFuzzer reports as a finding with its input.
[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

inline void check(bool condition, const char* what) {
  if (!condition) fail(what);
}

}  // namespace stockscreen::fuzz
