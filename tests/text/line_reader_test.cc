#include "text/line_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "slow_reading.h"
#include "test_files.h"

namespace stockscreen {
namespace {

using testing::TempDir;
using testing::writeFile;

using testing::slowLines;

// Every line the reader delivers, to the end.
std::vector<std::string> allLines(LineReader& reader) {
  // Each text is copied into a string, since a string_view owns no bytes and `text` is overwritten
  // by the next call.
  std::vector<std::string> lines;
  std::string_view text;
  ReadStatus status;
  while ((status = reader.next(text)) == ReadStatus::line) lines.emplace_back(text);
  // The loop stops at any status but line; this tells a normal end from a failed read. It is
  // EXPECT because ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(status, ReadStatus::end);
  return lines;
}

std::vector<std::string> readerLines(const std::string& path) {
  LineReader reader;
  EXPECT_TRUE(reader.open(path.c_str()));
  return allLines(reader);
}

// The lines the reader reads of a file of `bytes`.
std::vector<std::string> linesOf(const std::string& bytes) {
  TempDir dir;
  writeFile(dir.file("f"), bytes);
  return readerLines(dir.file("f"));
}

// `what` is the label printed on a mismatch; `lines` is expected of both the reader and the
// reference.
struct LineCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(LineReader, FollowsTheLineRules) {
  const std::string x126(126, 'x'), x127(127, 'x');
  // A piece holds at most 127 bytes, its LF included and CR LF counting as one. So 126 x's and CR
  // LF stay whole, while 127 x's push the "\n" into a piece of its own. Inputs with a zero byte
  // pass their length, as a plain literal would stop there.
  const std::vector<LineCase> cases = {
      {"empty file", "", {}},
      {"last line without LF", "a\nbc", {"a\n", "bc"}},
      {"CR LF reads as LF", "a\r\nb\r\n", {"a\n", "b\n"}},
      {"lone CR is ordinary", "a\rb\n\r", {"a\rb\n", "\r"}},
      {"CR CR LF keeps one CR", "a\r\r\n", {"a\r\n"}},
      {"Ctrl-Z at the very end dropped", "a\n\x1a", {"a\n"}},
      {"only the last Ctrl-Z dropped", "a\x1a\x1a", {"a\x1a"}},
      {"Ctrl-Z before LF is ordinary", "a\x1a\n", {"a\x1a\n"}},
      {"file of one Ctrl-Z", "\x1a", {}},
      {"CR before final Ctrl-Z", "a\r\x1a", {"a\r"}},
      {"zero byte ends the text", std::string("ab\0cd\nef", 8), {"ab", "ef"}},
      {"zero byte first", std::string("\0\n", 2), {""}},
      {"126 bytes and LF fit", x126 + "\n", {x126 + "\n"}},
      {"127 bytes and LF read as two", x127 + "\n", {x127, "\n"}},
      {"126 bytes and CR LF fit", x126 + "\r\n", {x126 + "\n"}},
      {"127 bytes and CR LF", x127 + "\r\n", {x127, "\n"}},
      {"126 bytes, CR, CR LF", x126 + "\r\r\n", {x126 + "\r", "\n"}},
      {"long line in pieces",
       std::string(300, 'y') + "\n",
       {std::string(127, 'y'), std::string(127, 'y'), std::string(46, 'y') + "\n"}},
      {"127 bytes without LF at the end", x127, {x127}},
      {"zero byte in a later piece", x127 + std::string("a\0b\n", 4), {x127, "a"}},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(linesOf(c.bytes), c.lines) << c.what;
    EXPECT_EQ(slowLines(c.bytes), c.lines) << c.what << " (reference)";
  }
}

// Random files larger than the read block, built from the bytes the rules care about and
// from line lengths around 127, must read exactly as the slow reading does.
TEST(LineReader, MatchesTheSlowReadingOnGeneratedFiles) {
  std::mt19937 random(12345);
  const char alphabet[] = {'a', ',', '\r', '\n', '\0', 26, 'b', '\r'};
  TempDir dir;
  for (int round = 0; round < 12; ++round) {
    std::string bytes;
    std::size_t size = 200'000 + random() % 400'000;
    while (bytes.size() < size) {
      std::size_t length = 100 + random() % 60;
      std::string line(length, 'q');
      // Positions may coincide, so a line gets one to three special bytes, any of which may be an
      // early LF.
      for (int k = 0; k < 3; ++k) line[random() % length] = alphabet[random() % sizeof alphabet];
      line += random() % 2 ? "\r\n" : "\n";
      bytes += line;
    }
    // The rounds take turns at three endings: a final Ctrl-Z, the last LF cut off (leaving a bare
    // CR after CR LF), and a complete line.
    if (round % 3 == 0) bytes += '\x1a';
    if (round % 3 == 1) bytes.resize(bytes.size() - 1);
    writeFile(dir.file("f"), bytes);
    ASSERT_EQ(readerLines(dir.file("f")), slowLines(bytes)) << "round " << round;
  }
}

// CR LF pairs, long lines and a final Ctrl-Z placed around the end of the first read block.
TEST(LineReader, KeepsTheRulesAcrossBlockEnds) {
  // At end = 262,143 the tail's CR is the last of the first 262,144 bytes and its LF the first of
  // the next.
  for (std::size_t end = 262'140; end < 262'150; ++end) {
    for (const char* tail : {"\r\nz\x1a", "\rz\n", "\x1a"}) {
      std::string bytes;
      while (bytes.size() < end) bytes += std::string(99, 'x') + ",\r\n";
      // Records are 102 bytes and 2570 of them make 262,140, so the cut leaves zero to nine x's of
      // an open line before the tail.
      bytes.resize(end);
      bytes += tail;
      ASSERT_EQ(linesOf(bytes), slowLines(bytes)) << end << " " << tail;
    }
  }
}

// Passing over whole lines of the buffered bytes leaves the reader where they end: the lines
// after read as the file's bytes from there on would, and their offsets are the file's.
TEST(LineReader, PassesOverWholeLinesOfTheBufferedBytes) {
  std::mt19937 random(4711);
  const char alphabet[] = {'a', ',', '\r', '\n', '\0', 26, '7', '\r'};
  TempDir dir;
  for (int round = 0; round < 40; ++round) {
    std::string bytes;
    std::size_t size = 1000 + random() % 600'000;
    while (bytes.size() < size) {
      std::string line(20 + random() % 160, 'q');
      for (int k = 0; k < 2; ++k)
        line[random() % line.size()] = alphabet[random() % sizeof alphabet];
      bytes += line + (random() % 3 ? "\n" : "\r\n");
    }
    if (round % 2 == 0) bytes += '\x1a';
    writeFile(dir.file("f"), bytes);
    SCOPED_TRACE("round " + std::to_string(round));

    LineReader reader;
    ASSERT_TRUE(reader.open(dir.file("f").c_str()));
    std::string_view text;
    // The skip may exceed the lines in the file, so passing over is also tried with the reader
    // already at its end.
    for (std::size_t skip = random() % 20000; skip > 0; --skip) {
      if (reader.next(text) != ReadStatus::line) break;
    }
    std::string_view buffered = reader.bufferedBytes();
    std::size_t cut = buffered.empty() ? 0 : random() % buffered.size();
    // Only a prefix ending in LF may be passed over. In "q\nqq\nq" with cut 4 the last LF found is
    // at 1, so two bytes are passed. Without an LF nothing is passed and reading simply goes on.
    std::size_t lf = buffered.substr(0, cut).rfind('\n');
    std::uint64_t from = reader.offset();
    if (lf != std::string_view::npos) {
      reader.passOver(lf + 1);
      from += lf + 1;
    }
    ASSERT_EQ(reader.offset(), from);
    std::vector<std::string> lines;
    ReadStatus status;
    while ((status = reader.next(text)) == ReadStatus::line) lines.emplace_back(text);
    ASSERT_EQ(status, ReadStatus::end);
    // The reference starts afresh at `from`, even when that lies inside a long line already
    // delivered in part.
    ASSERT_EQ(lines, slowLines(bytes.substr(static_cast<std::size_t>(from))));
  }
}

// A file cut after the reader opened it ends before the size it had then: its reading fails
// rather than join the bytes of two versions, until the reader reads it again from its start
// as it is. A file that grew reads on.
TEST(LineReader, AFileCutAfterItWasOpenedIsAReadErrorUntilItIsReadAgain) {
  namespace fs = std::filesystem;
  std::string bytes;
  for (int i = 0; i < 40000; ++i) bytes += "S" + std::to_string(i) + ",D,19981230,10.50\n";
  struct Case {
    bool shared;
    std::uintmax_t size;  // the file's size after it was opened
  };
  const Case cases[] = {
      {false, 100}, {true, 100}, {false, 0}, {true, 300'000}, {false, bytes.size() + 20}};
  TempDir dir;
  const std::string path = dir.file("f");
  for (const Case& c : cases) {
    SCOPED_TRACE((c.shared ? "shared, " : "") + std::to_string(c.size) + " bytes");
    writeFile(path, bytes);
    LineReader owner, reader;
    ASSERT_TRUE(owner.open(path.c_str()));
    if (c.shared) reader.openShared(owner.handle());
    LineReader& reading = c.shared ? reader : owner;
    if (c.size > bytes.size()) {
      std::ofstream(path, std::ios::binary | std::ios::app) << std::string(20, 'x');
    } else {
      fs::resize_file(path, c.size);
    }
    std::string now = testing::readFile(path);
    std::string_view text;
    ReadStatus status;
    std::vector<std::string> lines;
    while ((status = reading.next(text)) == ReadStatus::line) lines.emplace_back(text);
    if (c.size > bytes.size()) {
      EXPECT_EQ(status, ReadStatus::end);
      EXPECT_EQ(lines, slowLines(now));
      continue;
    }
    EXPECT_EQ(status, ReadStatus::error);
    ASSERT_TRUE(reading.rewind(c.size));
    EXPECT_EQ(allLines(reading), slowLines(now));
  }
}

// On POSIX systems a directory can be opened for reading and only the read fails, so open itself
// has to refuse it.
TEST(LineReader, RefusesDirectoriesAndMissingFiles) {
  TempDir dir;
  LineReader reader;
  EXPECT_FALSE(reader.open(dir.path().c_str()));
  EXPECT_FALSE(reader.open(dir.file("missing").c_str()));
}

}  // namespace
}  // namespace stockscreen
