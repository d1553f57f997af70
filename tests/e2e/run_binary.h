// Runs the real stockscreen binary in a directory and captures what it prints, for the
// end-to-end tests. It brings the helpers every such test uses: the options of a run, the fault
// library, the console texts and the lines of the input files.
#pragma once

#include <string>
#include <vector>

#include "e2e/console_text.h"
#include "e2e/fault_library.h"
#include "e2e/input_lines.h"
#include "e2e/run_options.h"

#ifdef _WIN32
#include <direct.h>

#include <cerrno>

// The POSIX calls of the end-to-end tests that Windows lacks. Its mkdir takes no mode; links
// and owner ids are never reached there, since the tests that need them skip on Windows.
inline int mkdir(const char* path, int /*mode*/) { return ::_mkdir(path); }
inline int symlink(const char* /*target*/, const char* /*path*/) {
  errno = ENOSYS;
  return -1;
}
inline unsigned geteuid() { return 0; }
#endif

namespace stockscreen::testing {

// True for the name of a report's temporary file: ".NAME.PID.N.tmp".
bool isTemporaryName(const std::string& name, const std::string& report);

// Runs the binary with `args` (argv[1] on) in `directory`, stdin on /dev/null (NUL on
// Windows), stdout and stderr captured in files (stdout stays empty when it is closed).
RunResult runStockscreen(const std::string& directory, const std::vector<std::string>& args,
                         const RunOptions& options = {});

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

  // Runs the binary and checks what every run must do: exit with 0, keep stderr empty and print
  // only the tool's own messages (tests/console_messages.h).
  RunResult run(const std::vector<std::string>& args, const RunOptions& options = {});

  // Every entry of the directory with its contents ("<dir>" for a directory).
  std::map<std::string, std::string> files();

  TempDir dir;
};

}  // namespace stockscreen::testing
