// A file beside the report, made ahead on a thread of the pool or on the run's own thread: every
// order of its steps that a run takes leaves the file's whole text under its name and nothing
// else, or, never let be written, nothing at all.
#include "report/file_ahead.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "test_files.h"

namespace stockscreen {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// The files of `folder` with their contents, "<dir>" for a folder.
std::map<std::string, std::string> filesOf(const TempDir& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    files[entry.path().filename().string()] =
        entry.is_directory() ? "<dir>" : readFile(entry.path().string());
  }
  return files;
}

TEST(FileAhead, EachOrderOfItsStepsLeavesTheWholeFileOrNone) {
  enum class Older { none, file, folder };
  const struct {
    const char* what;
    bool launch, makeNow, removeOlder, release, result;
    Older older;
    bool named;  // what result() returns, when called
    std::map<std::string, std::string> left;
  } cases[] = {
      {"made ahead, released, taken",
       true,
       false,
       false,
       true,
       true,
       Older::none,
       true,
       {{"F.csv", "text\r\n"}}},
      {"made when taken",
       false,
       false,
       false,
       false,
       true,
       Older::none,
       true,
       {{"F.csv", "text\r\n"}}},
      {"made now, released, taken",
       false,
       true,
       false,
       true,
       true,
       Older::none,
       true,
       {{"F.csv", "text\r\n"}}},
      {"an older file removed first, then replaced",
       true,
       false,
       true,
       true,
       true,
       Older::file,
       true,
       {{"F.csv", "text\r\n"}}},
      {"an older file replaced at the naming",
       true,
       false,
       false,
       true,
       true,
       Older::file,
       true,
       {{"F.csv", "text\r\n"}}},
      {"a folder at its name",
       true,
       false,
       false,
       true,
       true,
       Older::folder,
       false,
       {{"F.csv", "<dir>"}}},
      {"made ahead, never released", true, false, false, false, false, Older::none, false, {}},
      {"an older file removed, never released",
       true,
       false,
       true,
       false,
       false,
       Older::file,
       false,
       {}},
  };
  for (unsigned threads : {1u, 3u}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(threads) + " threads");
      TempDir folder;
      const std::string path = folder.file("F.csv");
      if (c.older == Older::file) writeFile(path, "older\n");
      if (c.older == Older::folder) std::filesystem::create_directory(path);
      unsigned made = 0;
      {
        ReadingPool pool(ReadingPool::Budget{threads, 2});
        FileAhead file(pool);
        file.prepare(path, [&made] {
          ++made;
          return std::string("text\r\n");
        });
        if (c.launch) file.launch();
        if (c.makeNow) file.makeNow();
        if (c.removeOlder) file.removeOlder();
        if (c.release) file.release();
        if (c.result) {
          EXPECT_EQ(file.result(), c.named);
        }
        EXPECT_EQ(file.path(), path);
        file.wait();
      }
      EXPECT_EQ(filesOf(folder), c.left);
      // Made once, unless a failed naming made it again on the caller's thread.
      if (c.named) {
        EXPECT_EQ(made, 1u);
      }
      if (c.result) {
        EXPECT_GE(made, 1u);
      }
    }
  }
}

}  // namespace
}  // namespace stockscreen
