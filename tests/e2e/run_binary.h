// Runs the real stockscreen binary in a directory and captures what it prints, for the
// end-to-end tests; also builds the lines of the input files they write.
#pragma once

#include <string>
#include <vector>

namespace stockscreen::testing {

struct RunResult {
  std::string out;      // standard output, byte for byte
  std::string err;      // standard error
  int exitStatus = -1;  // -1 when the process did not exit normally
  long peakKb = -1;     // peak resident memory, when measured
};

struct RunOptions {
  long fileSizeLimit = -1;               // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored; -1 for none
  std::vector<std::string> environment;  // extra NAME=VALUE entries
  bool measurePeak = false;              // fills RunResult::peakKb
  // POSIX process mechanics, for the tests that need them:
  bool stdoutWithoutReader = false;  // standard output a pipe whose reading end is closed
  bool unprivileged = false;         // run as uid and gid 65534 when the tests run as root
};

// The user and group an unprivileged run gets when the tests run as root.
inline constexpr unsigned kUnprivilegedId = 65534;

// Runs the binary with `args` (argv[1] on) in `directory`, stdin closed.
RunResult runStockscreen(const std::string& directory, const std::vector<std::string>& args,
                         const RunOptions& options = {});

// The console text of `lines`, each LF written as CR LF.
std::string console(const std::string& lines);

// A stock list line in its fixed columns: code, name, 15 unused, class, 4 unused, group, LF.
std::string listLine(const std::string& code, const std::string& name, char rankClass, char group);

// The year of today's local date, as the tool reads it from the clock.
unsigned clockYear();

}  // namespace stockscreen::testing

#include <gtest/gtest.h>

#include <map>

#include "test_files.h"

namespace stockscreen::testing {

// A test that runs the binary in a fresh directory of its own.
class RunTest : public ::testing::Test {
 protected:
  void write(const std::string& name, const std::string& bytes) {
    writeFile(dir.file(name), bytes);
  }
  std::string read(const std::string& name) { return readFile(dir.file(name)); }
  bool exists(const std::string& name);

  // Runs the binary and checks what every run must do: exit with 0 and keep stderr empty.
  RunResult run(const std::vector<std::string>& args, const RunOptions& options = {});

  // Every entry of the directory with its contents ("<dir>" for a directory).
  std::map<std::string, std::string> files();

  TempDir dir;
};

}  // namespace stockscreen::testing
