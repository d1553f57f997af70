// A reading ahead is taken only when it read the whole file, and the caller's own open file of
// that name is still the version it opened: not when the file changed in place under the
// reading, nor when it changed after it.
#include "threads/read_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include "test_files.h"
#include "text/line_reader.h"

namespace stockscreen {
namespace {

using testing::TempDir;
using testing::writeFile;

// Appends a line to the file `path`, which changes its size.
void grow(const std::string& path) {
  std::ofstream(path, std::ios::binary | std::ios::app) << "C,D,19981230,1.00\n";
}

TEST(ReadAhead, IsTakenOnlyOfTheVersionTheCallerOpened) {
  if (!kFastPaths) GTEST_SKIP() << "a build without the fast paths reads nothing ahead";
  const std::string bytes = "CODE,NAME,DATE\nA,D,19981230,10.50\nB,D,19981230,11.50\n";
  struct Case {
    const char* what;
    bool changedWhileRead;
    bool changedAfter;
    bool taken;
  };
  const Case cases[] = {
      {"left alone", false, false, true},
      {"changed while it was read", true, false, false},
      {"changed after it was read", false, true, false},
  };
  TempDir dir;
  const std::string path = dir.file("1998.PRN");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(path, bytes);
    ReadingPool pool(ReadingPool::Budget{2, 1});
    ReadAhead<std::string> ahead(pool);
    std::atomic<bool> read{false};
    ahead.start(
        path,
        [&](platform::Handle file, std::string& text) {
          LineReader reader;
          reader.openShared(file);
          std::string_view line;
          while (reader.next(line) == ReadStatus::line) text += line;
          if (c.changedWhileRead) grow(path);
          read = true;
          return true;
        },
        0);
    ASSERT_EQ(ahead.path(), path) << "no thread was started";
    while (!read.load()) std::this_thread::yield();
    if (c.changedAfter) grow(path);
    LineReader own;
    ASSERT_TRUE(own.open(path.c_str()));
    std::string text;
    EXPECT_EQ(ahead.take(path, own.handle(), text), c.taken);
    EXPECT_EQ(text, c.taken ? bytes : "");
  }
}

}  // namespace
}  // namespace stockscreen
