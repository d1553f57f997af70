// Runs the real stockscreen binary in a directory and captures what it prints, for the
// end-to-end tests; also builds the lines of the input files they write.
#pragma once

#include <string>
#include <vector>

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

#ifdef _WIN32
inline constexpr bool kOnWindows = true;
#else
inline constexpr bool kOnWindows = false;
#endif

// The platform's error number for deleting a directory, as "Error (SYS%04u)" prints it:
// ERROR_ACCESS_DENIED on Windows, EISDIR on Linux.
inline const std::string kDirectoryDeleteError = kOnWindows ? "0005" : "0021";

struct RunResult {
  std::string out;      // standard output, byte for byte
  std::string err;      // standard error
  int exitStatus = -1;  // -1 when the process did not exit normally
  int signal = 0;       // the signal that ended the process, if one did
  long peakKb = -1;     // peak resident memory, when measured
};

// The resource limits and the peak memory need POSIX; tests that use them skip on Windows.
struct RunOptions {
  long fileSizeLimit = -1;      // RLIMIT_FSIZE in bytes, SIGXFSZ at its default; -1: none
  long addressSpaceLimit = -1;  // RLIMIT_AS in bytes; -1: none
  long dataSizeLimit = -1;      // RLIMIT_DATA in bytes; -1: none
  long openFileLimit =
      -1;  // RLIMIT_NOFILE, with no descriptor open but the standard ones; -1: none
  std::vector<std::string> environment;  // extra NAME=VALUE entries
  bool measurePeak = false;              // fills RunResult::peakKb
  std::vector<int> closedDescriptors;    // standard descriptors the run starts with closed
  // POSIX process mechanics, for the tests that need them:
  bool stdoutWithoutReader = false;  // standard output a pipe whose reading end is closed
  bool unprivileged = false;         // run as uid and gid 65534 when the tests run as root
  unsigned timeLimit = 0;            // seconds after which SIGALRM ends a run that hangs; 0: none
  unsigned processors = 0;  // the run may use only the first this many of the processors; 0: all
};

// The name of the environment variable that makes every run of the tool refuse unnamed files
// (O_TMPFILE), through the fault-injection library, as a file system without them would.
inline constexpr const char* kRefuseUnnamedFiles = "STOCKSCREEN_TEST_REFUSE_UNNAMED_FILES";

// The environment of a run with the fault-injection library loaded and its `settings`
// (FAULT_KIND=..., and so on), with what the sanitizers need beside such a library.
std::vector<std::string> faultLibraryEnvironment(std::vector<std::string> settings);

// True when this test run refuses unnamed files to every run of the tool.
bool unnamedFilesRefused();

// True for the name of a report's temporary file: ".NAME.PID.N.tmp".
bool isTemporaryName(const std::string& name, const std::string& report);

// The user and group an unprivileged run gets when the tests run as root.
inline constexpr unsigned kUnprivilegedId = 65534;

// Runs the binary with `args` (argv[1] on) in `directory`, stdin on /dev/null (NUL on
// Windows), stdout and stderr captured in files (stdout stays empty when it is closed).
RunResult runStockscreen(const std::string& directory, const std::vector<std::string>& args,
                         const RunOptions& options = {});

// The console text of `lines`, each LF written as CR LF.
std::string console(const std::string& lines);

// The console of a run of a target date in 1998.PRN from the search of `referenceDate` in
// 1997.PRN to "Sorting", with the skipped stocks that each matching prints.
std::string consoleUpToSorting(const std::string& referenceDate,
                               const std::string& referenceSkips = "",
                               const std::string& targetSkips = "");

// The console after "Sorting" of a run that writes the report `report`, deleting an old one
// first when `replaced`.
std::string consoleOfReport(const std::string& report, bool replaced = false);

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

  // Runs the binary and checks what every run must do: exit with 0, keep stderr empty and print
  // only the tool's own messages (tests/console_messages.h).
  RunResult run(const std::vector<std::string>& args, const RunOptions& options = {});

  // Every entry of the directory with its contents ("<dir>" for a directory).
  std::map<std::string, std::string> files();

  TempDir dir;
};

}  // namespace stockscreen::testing
