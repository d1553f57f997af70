// Windows only: the report's last steps, the input files' reads and the clock year, observed
// and failed through the platform layer's table of Win32 calls. A new file is flushed
// (FlushFileBuffers) before it is moved to its name, a failed flush leaves nothing, a reading
// alone after readings by position starts at the file's start, and the clock year is the local
// year.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "input/quote_file.h"
#include "platform/platform.h"
#include "platform/windows_calls.h"
#include "quote_lines.h"
#include "test_files.h"
#include "threads/pool.h"

namespace stockscreen {
namespace {

using testing::kQuoteHeader;
using testing::TempDir;
using testing::withCrLf;

// The calls of one test, in order, and what the replaced ones do.
std::vector<std::string> steps;
bool flushFails = false;
FILETIME clockNow{};
LONG zoneBias = 0;  // minutes that UTC is ahead of the local time

BOOL WINAPI observedFlush(HANDLE file) {
  steps.push_back("flush");
  if (flushFails) {
    ::SetLastError(ERROR_IO_DEVICE);
    return FALSE;
  }
  return ::FlushFileBuffers(file);
}

BOOL WINAPI observedMove(LPCSTR from, LPCSTR to, DWORD flags) {
  steps.push_back("move");
  return ::MoveFileExA(from, to, flags);
}

// ReadFile as Windows itself does it on a handle opened for synchronous reads: a read at an
// offset moves the file pointer to the end of what it read, which Wine leaves alone.
BOOL WINAPI readMovingThePointer(HANDLE file, LPVOID buffer, DWORD wanted, LPDWORD got,
                                 LPOVERLAPPED at) {
  BOOL read = ::ReadFile(file, buffer, wanted, got, at);
  if (read && at != nullptr) {
    LARGE_INTEGER end;
    end.QuadPart =
        static_cast<LONGLONG>((static_cast<ULONGLONG>(at->OffsetHigh) << 32 | at->Offset) + *got);
    ::SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
  }
  return read;
}

VOID WINAPI setClock(LPFILETIME now) { *now = clockNow; }

// The system's own conversion, in a time zone without daylight saving time of the given bias
// wherever the caller asks for the system's zone.
BOOL WINAPI inZone(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* universal,
                   LPSYSTEMTIME local) {
  TIME_ZONE_INFORMATION fixed{};
  fixed.Bias = zoneBias;
  return ::SystemTimeToTzSpecificLocalTime(zone != nullptr ? zone : &fixed, universal, local);
}

class WindowsCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = platform::windowsCalls();
    steps.clear();
    flushFails = false;
  }
  void TearDown() override { platform::windowsCalls() = saved; }

  std::vector<std::string> entries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  platform::WindowsCalls saved;
  TempDir dir;
};

TEST_F(WindowsCallsTest, TheReportIsFlushedBeforeItIsMovedToItsName) {
  platform::windowsCalls().flushFileBuffers = observedFlush;
  platform::windowsCalls().moveFileEx = observedMove;
  std::string path = dir.file("19980325");
  platform::NewFile file;
  ASSERT_TRUE(platform::createNewFile(path.c_str(), file));
  ASSERT_TRUE(platform::writeAll(file.handle, "new\r\n", 5));
  ASSERT_TRUE(platform::publishNewFile(file, path.c_str()));
  EXPECT_EQ(steps, (std::vector<std::string>{"flush", "move"}));
  EXPECT_EQ(testing::readFile(path), "new\r\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"19980325"});
}

TEST_F(WindowsCallsTest, AFailedFlushNamesNothingAndLeavesNothing) {
  platform::windowsCalls().flushFileBuffers = observedFlush;
  platform::windowsCalls().moveFileEx = observedMove;
  flushFails = true;
  std::string path = dir.file("19980325");
  platform::NewFile file;
  ASSERT_TRUE(platform::createNewFile(path.c_str(), file));
  ASSERT_TRUE(platform::writeAll(file.handle, "new\r\n", 5));
  EXPECT_FALSE(platform::publishNewFile(file, path.c_str()));
  EXPECT_EQ(steps, std::vector<std::string>{"flush"});
  EXPECT_TRUE(entries().empty());
}

// A quote file whose index of trading days gives up (more dates than it keeps) is read by
// position first, then alone from its start: the position the reads by position left must not
// be where the reading alone starts.
TEST_F(WindowsCallsTest, TheReadingAloneAfterReadsByPositionStartsAtTheFilesStart) {
  platform::windowsCalls().readFile = readMovingThePointer;
  std::string bytes = withCrLf(kQuoteHeader + "AEX,I,19980105\n");
  for (int i = 0; i <= 1100; ++i) {
    bytes += "J,D," + std::to_string(19000000 + i) + ",1,1,1,1.00,9\r\n";
  }
  bytes += "AEX,I,19981230\r\nS1,D,19981230,1,1,1,2.00,9\r\nAEX,I,19980601\r\n";
  testing::writeFile(dir.file("1998.PRN"), bytes);
  ReadingPool pool(ReadingPool::Budget{});
  QuoteReadings readings(pool);
  QuoteFile file(readings);
  ASSERT_EQ(file.open(dir.file("1998.PRN")), ReadResult::done);
  TradingDay last;
  ASSERT_EQ(file.findLastTradingDay(last), ReadResult::done);
  EXPECT_EQ(last.date, 19981230u);
}

TEST_F(WindowsCallsTest, TheClockYearIsTheLocalYear) {
  platform::windowsCalls().getSystemTimeAsFileTime = setClock;
  platform::windowsCalls().systemTimeToTzSpecificLocalTime = inZone;
  const struct {
    WORD day;  // of 31 December 1998 at 23:30 UTC, or 1 January 1999 at 00:30
    LONG bias;
    unsigned year;
  } cases[] = {{31, -60, 1999}, {1, 60, 1998}, {31, 0, 1998}, {1, 0, 1999}};
  for (const auto& c : cases) {
    SYSTEMTIME universal{};
    universal.wYear = c.day == 31 ? 1998 : 1999;
    universal.wMonth = c.day == 31 ? 12 : 1;
    universal.wDay = c.day;
    universal.wHour = c.day == 31 ? 23 : 0;
    universal.wMinute = 30;
    ASSERT_TRUE(::SystemTimeToFileTime(&universal, &clockNow));
    zoneBias = c.bias;
    EXPECT_EQ(platform::localYear(), c.year) << "day " << c.day << ", bias " << c.bias;
  }
}

}  // namespace
}  // namespace stockscreen
