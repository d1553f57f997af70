// The CR LF writer: every LF becomes CR LF wherever the pieces and the buffer's end fall, in
// plain writes and in formatted ones.
#include "text/crlf_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/platform.h"
#include "test_files.h"

namespace stockscreen {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::withCrLf;

// Writes the pieces through a writer into a new file and returns what the file holds.
std::string writtenBytes(const std::vector<std::string>& pieces) {
  TempDir dir;
  std::string path = dir.file("out");
  platform::NewFile file;
  EXPECT_TRUE(platform::createNewFile(path.c_str(), file));
  {
    CrLfWriter out(file.handle);
    for (const std::string& piece : pieces) out.write(piece);
    EXPECT_TRUE(out.flush());
  }
  EXPECT_TRUE(platform::publishNewFile(file, path.c_str()));
  return readFile(path);
}

TEST(CrLfWriter, TurnsEveryLfIntoCrLfAcrossTheBufferEnd) {
  // LF runs and long lines around the 64 KiB buffer, in pieces of every size.
  std::mt19937 random(3);
  std::vector<std::string> pieces;
  std::string all;
  for (std::size_t total = 0; total < 300000;) {
    std::string piece;
    std::size_t length = random() % 3 == 0 ? random() % 70000 : random() % 40;
    for (std::size_t k = 0; k < length; ++k) piece += random() % 5 == 0 ? '\n' : 'x';
    if (random() % 7 == 0) piece.append(random() % 4, '\n');
    all += piece;
    total += piece.size();
    pieces.push_back(std::move(piece));
  }
  pieces.push_back(std::string(65535, 'y') + "\n\n");
  all += pieces.back();
  EXPECT_EQ(writtenBytes(pieces), withCrLf(all));
}

TEST(CrLfWriter, PrintsFormattedText) {
  EXPECT_EQ(writtenBytes({}), "");
  TempDir dir;
  std::string path = dir.file("out");
  platform::NewFile file;
  ASSERT_TRUE(platform::createNewFile(path.c_str(), file));
  CrLfWriter out(file.handle);
  out.print("Searching %8u in %s\n", 19970325u, "1997.PRN");
  ASSERT_TRUE(out.flush());
  ASSERT_TRUE(platform::publishNewFile(file, path.c_str()));
  EXPECT_EQ(readFile(path), "Searching 19970325 in 1997.PRN\r\n");
}

}  // namespace
}  // namespace stockscreen
