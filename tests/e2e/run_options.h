// What an end-to-end test gives a run of the tool (RunOptions) and what it gets back
// (RunResult), and the platform the runs are on.
#pragma once

#include <string>
#include <vector>

namespace stockscreen::testing {

#ifdef _WIN32
inline constexpr bool kOnWindows = true;
#else
inline constexpr bool kOnWindows = false;
#endif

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

// The user and group an unprivileged run gets when the tests run as root.
inline constexpr unsigned kUnprivilegedId = 65534;

}  // namespace stockscreen::testing
