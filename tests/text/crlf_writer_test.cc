// The CR LF writer: every LF becomes CR LF wherever the pieces and the buffer's end fall, in
// plain writes, in lines and in formatted ones.
#include "text/crlf_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "test_files.h"

namespace stockscreen {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::withCrLf;

// Runs `use` on a writer to a new file and returns what the file holds once flushed.
std::string writtenBy(const std::function<void(CrLfWriter&)>& use) {
  TempDir dir;
  std::string path = dir.file("out");
  platform::NewFile file;
  EXPECT_TRUE(platform::createNewFile(path.c_str(), file));
  {
    CrLfWriter out(file.handle);
    use(out);
    EXPECT_TRUE(out.flush());
  }
  EXPECT_TRUE(platform::publishNewFile(file, path.c_str()));
  return readFile(path);
}

// Writes the pieces through a writer into a new file and returns what the file holds.
std::string writtenBytes(const std::vector<std::string>& pieces) {
  return writtenBy([&](CrLfWriter& out) {
    for (const std::string& piece : pieces) out.write(piece);
  });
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

// Lines without an LF, of every length around the buffer's end and beyond it, followed by
// their CR LF as written text and its LF would be.
TEST(CrLfWriter, WritesALineAndItsCrLf) {
  std::mt19937 random(11);
  std::vector<std::string> lines;
  std::string all;
  for (std::size_t total = 0; total < 300000;) {
    std::string line(random() % 5 == 0 ? random() % 70000 : random() % 60, 'x');
    if (!line.empty() && random() % 3 == 0) line[random() % line.size()] = '\r';
    all += line + "\n";
    total += line.size() + 1;
    lines.push_back(std::move(line));
  }
  EXPECT_EQ(writtenBy([&](CrLfWriter& out) {
              for (const std::string& line : lines) out.writeLine(line);
            }),
            withCrLf(all));
}

// A line whose text ends right at the buffer's end, or a byte or more before it, after lines
// that fill the buffer up to it: the bytes are those of the lines, each CR LF included.
TEST(CrLfWriter, WritesALineThatEndsAtTheBuffersEnd) {
  const std::size_t capacity = CrLfWriter::kBufferBytes;
  for (std::size_t left : {0u, 1u, 2u, 3u}) {
    SCOPED_TRACE(std::to_string(left) + " left");
    std::vector<std::string> lines;
    std::size_t used = 0;
    while (used + std::size_t{2} * 42 + left <= capacity) {
      lines.emplace_back(40, static_cast<char>('a' + lines.size() % 26));
      used += 42;
    }
    lines.emplace_back(capacity - left - used, 'X');
    lines.emplace_back(40, 'Y');
    lines.emplace_back(3, 'Z');
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    EXPECT_EQ(writtenBy([&](CrLfWriter& out) {
                for (const std::string& line : lines) out.writeLine(line);
              }),
              withCrLf(all));
  }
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
