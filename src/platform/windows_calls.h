// The Win32 calls of the report's last steps, of the input files' reads and of the clock,
// reached through one table, so that the tests can observe them, make them fail where no
// preload library can (Windows), or make them behave as Windows does where Wine differs.
// Nothing but a test replaces them; the program itself always makes the system's own calls.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace stockscreen::platform {

struct WindowsCalls {
  decltype(&::FlushFileBuffers) flushFileBuffers;
  decltype(&::MoveFileExA) moveFileEx;
  decltype(&::ReadFile) readFile;  // of an input file, at its position or at an offset
  decltype(&::GetSystemTimeAsFileTime) getSystemTimeAsFileTime;
  decltype(&::SystemTimeToTzSpecificLocalTime) systemTimeToTzSpecificLocalTime;
};

// The calls the platform layer makes: the system's own unless a test replaced them.
WindowsCalls& windowsCalls();

}  // namespace stockscreen::platform
