// The CR LF writer: every LF becomes CR LF wherever the pieces and the buffer's end fall, in
// plain writes and in formatted ones; and a text held back follows the text given for its place,
// whether that is given before the buffer fills or asked for when it does.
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

// Runs `use` on a writer to a new file, with `buffer` as its buffer unless that is empty, and
// returns what the file holds once flushed.
std::string writtenBy(const std::function<void(CrLfWriter&)>& use, std::span<char> buffer = {}) {
  TempDir dir;
  std::string path = dir.file("out");
  platform::NewFile file;
  EXPECT_TRUE(platform::createNewFile(path.c_str(), file));
  {
    CrLfWriter out(file.handle, buffer);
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

// The text that belongs where a writer held back, counting how often it was asked for.
struct Insert final : CrLfWriter::Insert {
  explicit Insert(std::string t) : text_(std::move(t)) {}
  std::string_view text() noexcept override {
    ++asked;
    return text_;
  }
  std::string text_;
  int asked = 0;
};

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

// A writer with its caller's buffer writes out only what that buffer cannot hold and leaves
// the rest to the caller, who writes it later: a buffer larger than the text holds all of it.
TEST(CrLfWriter, LeavesWhatItsCallersBufferHoldsUnwritten) {
  std::mt19937 random(7);
  std::string all;
  std::vector<std::string> pieces;
  while (all.size() < 200000) {
    std::string piece(random() % 100, 'x');
    for (char& c : piece) c = random() % 9 == 0 ? '\n' : c;
    all += piece;
    pieces.push_back(std::move(piece));
  }
  for (std::size_t size :
       {std::size_t{0}, CrLfWriter::kBufferBytes, std::size_t{100000}, std::size_t{400000}}) {
    SCOPED_TRACE(size);
    TempDir dir;
    std::string path = dir.file("out");
    platform::NewFile file;
    ASSERT_TRUE(platform::createNewFile(path.c_str(), file));
    std::vector<char> buffer(size);
    CrLfWriter out(file.handle, buffer);
    for (const std::string& piece : pieces) out.write(piece);
    std::string_view unwritten = out.unwritten();
    EXPECT_TRUE(out.ok());
    if (size > withCrLf(all).size()) {
      EXPECT_EQ(unwritten.size(), withCrLf(all).size());
    } else {
      EXPECT_LE(unwritten.size(), size == 0 ? CrLfWriter::kBufferBytes : size);
    }
    ASSERT_TRUE(platform::writeAll(file.handle, unwritten.data(), unwritten.size()));
    ASSERT_TRUE(platform::publishNewFile(file, path.c_str()));
    EXPECT_EQ(readFile(path), withCrLf(all));
  }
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
// that fill the buffer up to it, in the writer's own buffer and in a caller's: the bytes are
// those of the lines, and nothing is written beyond the caller's buffer.
TEST(CrLfWriter, WritesALineThatEndsAtTheBuffersEnd) {
  constexpr std::size_t kGuardBytes = 64;
  for (std::size_t size : {std::size_t{0}, CrLfWriter::kBufferBytes, std::size_t{100000}}) {
    const std::size_t capacity = size == 0 ? CrLfWriter::kBufferBytes : size;
    for (std::size_t left : {0u, 1u, 2u, 3u}) {
      SCOPED_TRACE("buffer " + std::to_string(size) + ", " + std::to_string(left) + " left");
      std::vector<std::string> lines;
      std::size_t used = 0;
      while (used + 2 * 42 + left <= capacity) {
        lines.emplace_back(40, static_cast<char>('a' + lines.size() % 26));
        used += 42;
      }
      lines.emplace_back(capacity - left - used, 'X');
      lines.emplace_back(40, 'Y');
      lines.emplace_back(3, 'Z');
      std::string all;
      for (const std::string& line : lines) all += line + "\n";
      std::vector<char> storage(size + kGuardBytes, '#');
      std::span<char> buffer(storage.data(), size);
      EXPECT_EQ(writtenBy(
                    [&](CrLfWriter& out) {
                      for (const std::string& line : lines) out.writeLine(line);
                    },
                    buffer),
                withCrLf(all));
      EXPECT_EQ(std::string(storage.begin() + static_cast<long>(size), storage.end()),
                std::string(kGuardBytes, '#'));
    }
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

// Held-back pieces of every size around the buffer's end, flushed or not meanwhile, each holding
// released with its text, or asked for that text by a full buffer or by the next holding.
TEST(CrLfWriter, HoldsBackWhatFollowsUntilTheTextBeforeItIsGiven) {
  std::mt19937 random(5);
  for (int round = 0; round < 40; ++round) {
    std::string expected;
    std::vector<std::unique_ptr<Insert>> inserts;
    std::string out = writtenBy([&](CrLfWriter& writer) {
      std::size_t held = std::string::npos;  // where the expected text takes the insert
      for (int step = 0; step < 30; ++step) {
        std::string piece(random() % 4 == 0 ? random() % 40000 : random() % 50, 'x');
        for (char& c : piece) c = random() % 6 == 0 ? '\n' : c;
        writer.write(piece);
        expected += piece;
        if (held != std::string::npos && inserts.back()->asked > 0) {
          // The full buffer asked for the text.
          expected.insert(held, inserts.back()->text_);
          held = std::string::npos;
        }
        if (random() % 5 == 0) writer.flush();
        switch (random() % 4) {
          case 0:
          case 1:
            break;
          case 2: {
            // A new holding; the one before gives its text first.
            inserts.push_back(std::make_unique<Insert>(random() % 2 ? "Error: X\n" : ""));
            if (held != std::string::npos)
              expected.insert(held, inserts[inserts.size() - 2]->text_);
            held = expected.size();
            writer.holdBack(*inserts.back());
            break;
          }
          case 3:
            if (held != std::string::npos) {
              expected.insert(held, inserts.back()->text_);
              writer.release(inserts.back()->text_);
            } else {
              writer.release("");  // nothing held back: nothing written
            }
            held = std::string::npos;
            break;
        }
      }
      if (held != std::string::npos) {
        expected.insert(held, inserts.back()->text_);
        writer.release(inserts.back()->text_);
      }
    });
    EXPECT_EQ(out, withCrLf(expected)) << round;
    for (const auto& insert : inserts) EXPECT_LE(insert->asked, 1);
  }
}

}  // namespace
}  // namespace stockscreen
