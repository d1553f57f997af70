// Shared by the fuzz targets: a private scratch directory and whole-file writing and reading,
// the check that stops a target on a finding, and the dates of a range drawn from an input.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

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

// Writes bytes to the file at `path`, and reads a whole file (empty when there is none).
void writeWholeFile(const std::string& path, const std::string& bytes);
std::string readWholeFile(const std::string& path);

// Removes every entry of a directory but its subdirectories, and makes it if it is missing.
void clearDirectory(const std::string& path);

// Every entry of a directory by name, with its bytes.
std::map<std::string, std::string> filesOf(const std::string& path);

// The year of the local clock, whose quote file a run without a date searches.
unsigned clockYear();

// The index dates of a quote file, in file order, as the slow reading finds them.
std::vector<std::uint32_t> indexDatesOf(const std::string& quoteFile);

// How an input picks a date of a range: one of the index dates it holds, the day before or
// after one, or junk of any number of digits.
struct DatePick {
  std::uint8_t kind = 0;
  std::uint32_t value = 0;
};
DatePick consumeDatePick(FuzzedDataProvider& input);
std::string pickedDate(const DatePick& pick, const std::vector<std::uint32_t>& indexDates);

}  // namespace stockscreen::fuzz
