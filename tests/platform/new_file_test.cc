// The report file's steps through the platform layer: a new file gets its name only when it is
// complete, never replaces an entry that took the name meanwhile, and leaves nothing behind
// when it is not named.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "test_files.h"

namespace stockscreen {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// The names in a folder.
std::vector<std::string> entries(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(NewFile, IsNamedOnceComplete) {
  TempDir dir;
  std::string path = dir.file("19980325");
  platform::NewFile file;
  ASSERT_TRUE(platform::createNewFile(path.c_str(), file));
  ASSERT_TRUE(platform::writeAll(file.handle, "new\r\n", 5));
  EXPECT_FALSE(platform::entryExists(path.c_str()));
  ASSERT_TRUE(platform::publishNewFile(file, path.c_str()));
  EXPECT_EQ(readFile(path), "new\r\n");
  EXPECT_EQ(entries(dir), std::vector<std::string>{"19980325"});
}

TEST(NewFile, NeverReplacesAnEntryThatTookTheName) {
  TempDir dir;
  std::string path = dir.file("19980325");
  platform::NewFile file;
  ASSERT_TRUE(platform::createNewFile(path.c_str(), file));
  ASSERT_TRUE(platform::writeAll(file.handle, "new\r\n", 5));
  writeFile(path, "taken meanwhile");
  EXPECT_FALSE(platform::publishNewFile(file, path.c_str()));
  EXPECT_EQ(readFile(path), "taken meanwhile");
  EXPECT_EQ(entries(dir), std::vector<std::string>{"19980325"});
}

TEST(NewFile, ADiscardedFileLeavesNothing) {
  TempDir dir;
  std::string path = dir.file("19980325");
  platform::NewFile file;
  ASSERT_TRUE(platform::createNewFile(path.c_str(), file));
  ASSERT_TRUE(platform::writeAll(file.handle, "new\r\n", 5));
  platform::discardNewFile(file);
  EXPECT_TRUE(entries(dir).empty());
}

TEST(DeleteFile, ReturnsThePlatformsErrorNumber) {
  TempDir dir;
  std::string path = dir.file("19980325");
  writeFile(path, "old report\r\n");
  EXPECT_EQ(platform::deleteFile(path.c_str()), 0u);
  EXPECT_FALSE(platform::entryExists(path.c_str()));
  EXPECT_EQ(platform::deleteFile(path.c_str()), 2u);  // ENOENT and ERROR_FILE_NOT_FOUND alike
}

}  // namespace
}  // namespace stockscreen
