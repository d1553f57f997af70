// The versions of a file: the same while the file stays as it is; another, of the same file,
// once it is cut, grown, or written anew in place at a new modification time; another file's
// for a file renamed over it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/platform.h"
#include "test_files.h"

namespace stockscreen {
namespace {

using testing::TempDir;
using testing::writeFile;

// The version of the file `path` as an open file of it sees it.
platform::FileVersion versionOfFile(const std::string& path) {
  platform::Handle file = platform::openInput(path.c_str());
  EXPECT_NE(file, platform::kNoHandle) << path;
  platform::FileVersion version = platform::versionOf(file);
  platform::closeInput(file);
  return version;
}

TEST(FileVersion, TellsAFileChangedInPlaceFromTheVersionItWas) {
  namespace fs = std::filesystem;
  const std::string bytes = "CODE,NAME,DATE\nAEX,I,19980105,512.25\n";
  struct Case {
    const char* what;
    std::function<void(const std::string&)> change;
    bool sameVersion;
  };
  const Case cases[] = {
      {"left alone", [](const std::string&) {}, true},
      {"cut", [](const std::string& path) { fs::resize_file(path, 10); }, false},
      {"grown",
       [](const std::string& path) {
         std::ofstream(path, std::ios::binary | std::ios::app) << "A";
       },
       false},
      // The same size: only the time of the change tells it.
      {"written anew",
       [&](const std::string& path) {
         fs::file_time_type written = fs::last_write_time(path);
         std::ofstream(path, std::ios::binary | std::ios::in) << "X";
         fs::last_write_time(path, written + std::chrono::seconds(3));
       },
       false},
      {"touched",
       [](const std::string& path) {
         fs::last_write_time(path, fs::last_write_time(path) - std::chrono::seconds(90));
       },
       false},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.file("1998.PRN");
    writeFile(path, bytes);
    platform::FileVersion before = versionOfFile(path);
    ASSERT_TRUE(before.regular) << c.what;
    EXPECT_EQ(before.size, bytes.size()) << c.what;
    c.change(path);
    platform::FileVersion after = versionOfFile(path);
    EXPECT_EQ(platform::sameVersion(before, after), c.sameVersion) << c.what;
    EXPECT_EQ(platform::changedInPlace(before, after), !c.sameVersion) << c.what;
    EXPECT_EQ(after.size, fs::file_size(path)) << c.what;
  }
  // Another file, however like the first, is no version of it.
  writeFile(dir.file("1998.PRN"), bytes);
  writeFile(dir.file("new.PRN"), bytes);
  platform::FileVersion one = versionOfFile(dir.file("1998.PRN"));
  platform::FileVersion other = versionOfFile(dir.file("new.PRN"));
  EXPECT_FALSE(platform::sameVersion(one, other));
  EXPECT_FALSE(platform::changedInPlace(one, other));
}

}  // namespace
}  // namespace stockscreen
