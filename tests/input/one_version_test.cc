// A reading of one version of a file: a file left alone is read once; one changed in place under
// the reading (grown, cut, or written anew at a new modification time) is read once more from
// its start, as it is then; one that changes under that reading too cannot be read, and
// neither can one that fails to read while it stays as it is.
#include "input/one_version.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "slow_reading.h"
#include "test_files.h"

namespace stockscreen {
namespace {

using testing::TempDir;
using testing::writeFile;

TEST(OneVersion, ReadsAFileChangedUnderItsReadingOnceMore) {
  namespace fs = std::filesystem;
  const std::string first = "CODE,NAME,DATE\nA,D,19981230,10.50\nB,D,19981230,11.50\n";
  using Change = std::function<void(const std::string&)>;
  const Change none = [](const std::string&) {};
  const Change grow = [](const std::string& path) {
    std::ofstream(path, std::ios::binary | std::ios::app) << "D,D,19981230,1.00\n";
  };
  const Change cut = [](const std::string& path) { fs::resize_file(path, 20); };
  // Of the same size: only the time of the change tells it.
  const Change rewrite = [](const std::string& path) {
    fs::file_time_type written = fs::last_write_time(path);
    std::ofstream(path, std::ios::binary | std::ios::in) << "X";
    fs::last_write_time(path, written + std::chrono::seconds(5));
  };
  struct Case {
    const char* what;
    std::vector<Change> changes;  // made during the readings in turn, after their first line
    bool fails;                   // the reading fails while the file is as it was
    ReadResult result;
    int readings;
  };
  const Case cases[] = {
      {"left alone", {none}, false, ReadResult::done, 1},
      {"grown", {grow, none}, false, ReadResult::done, 2},
      {"cut", {cut, none}, false, ReadResult::done, 2},
      {"written anew", {rewrite, none}, false, ReadResult::done, 2},
      {"changed twice", {grow, cut}, false, ReadResult::cannotRead, 2},
      {"unreadable", {none}, true, ReadResult::cannotRead, 1},
  };
  TempDir dir;
  const std::string path = dir.file("1998.PRN");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(path, first);
    LineReader reader;
    ASSERT_TRUE(reader.open(path.c_str()));
    int readings = 0;
    std::vector<std::string> lines;
    ReadResult result = readOneVersion(reader, [&](const platform::FileVersion& begun) {
      EXPECT_EQ(begun.size, fs::file_size(path));
      lines.clear();
      std::string_view text;
      ReadStatus status = reader.next(text);
      if (status == ReadStatus::line) lines.emplace_back(text);
      c.changes[static_cast<std::size_t>(readings++)](path);
      while ((status = reader.next(text)) == ReadStatus::line) lines.emplace_back(text);
      return c.fails || status == ReadStatus::error ? ReadResult::cannotRead : ReadResult::done;
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(readings, c.readings);
    // The reading that counts read the file from its start as it was then.
    if (result == ReadResult::done) {
      EXPECT_EQ(lines, testing::slowLines(testing::readFile(path)));
    }
  }
}

}  // namespace
}  // namespace stockscreen
