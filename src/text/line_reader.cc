// Block reading with the line rules applied on the fly: each LF is looked for inside a window of
// 128 bytes, the zero bytes of the block are tracked with one memchr per zero, and a CR LF is
// turned into LF in place. Plain lines are handed out in batches; the general path reads one.
#include "text/line_reader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "platform/scan_kernels.h"

namespace stockscreen {

namespace {

constexpr std::size_t kBlockBytes = std::size_t{256} * 1024;
constexpr std::size_t kChunkBytes = 64;
// Room before the block for the unread rest of a line, which is never longer than a read.
constexpr std::size_t kLeadBytes = 2 * kChunkBytes;
// Room behind the block, which keeps the address of the chunk after the last one in range.
constexpr std::size_t kTrailBytes = 2 * kChunkBytes;
constexpr char kCtrlZ = 26;

using kernels::lineFeedMask;

// The block for `bytes` to read: a small file takes a small buffer, rounded up to whole chunks.
std::size_t blockFor(std::uint64_t bytes) {
  constexpr std::size_t kLeastBlockBytes = 4096;
  if (bytes >= kBlockBytes) return kBlockBytes;
  auto size = static_cast<std::size_t>(bytes) + 1;
  size = (size + kChunkBytes - 1) / kChunkBytes * kChunkBytes;
  return std::max(size, kLeastBlockBytes);
}

}  // namespace

LineReader::~LineReader() { close(); }

void LineReader::allocate(std::size_t blockBytes) {
  if (buffer_ && blockBytes_ >= blockBytes) return;
  buffer_.reset();
  buffer_.reset(new char[kLeadBytes + blockBytes + kTrailBytes + kChunkBytes]);
  blockBytes_ = blockBytes;
  auto address = reinterpret_cast<std::uintptr_t>(buffer_.get());
  base_ = buffer_.get() + (kChunkBytes - address % kChunkBytes) % kChunkBytes;
  block_ = base_ + kLeadBytes;
}

bool LineReader::open(const char* path) {
  close();
  file_ = platform::openInput(path);
  if (file_ == platform::kNoHandle) return false;
  startFile();
  return true;
}

void LineReader::openShared(platform::Handle file) {
  close();
  file_ = file;
  shared_ = true;
  startFile();
}

void LineReader::startFile() {
  // The whole of a small regular file in one block.
  std::optional<std::uint64_t> size = platform::regularFileSizeOf(file_);
  allocate(blockFor(size.value_or(kBlockBytes)));
  start();
  sizeOpened_ = size.value_or(0);
}

bool LineReader::rewind(std::uint64_t size) {
  start();
  sizeOpened_ = size;
  return seek(0);
}

void LineReader::start() {
  pos_ = end_ = block_;
  zero_ = end_;
  atEnd_ = false;
  failed_ = false;
  blockOffset_ = 0;
  limit_ = ~std::uint64_t{0};
  sizeOpened_ = 0;
  resync();
}

bool LineReader::seek(std::uint64_t offset) {
  if (!shared_ && !platform::seekInput(file_, offset)) return false;
  blockOffset_ = offset;
  return true;
}

void LineReader::close() {
  if (!shared_) platform::closeInput(file_);
  file_ = platform::kNoHandle;
  shared_ = false;
}

bool LineReader::findLineStartAfter(std::uint64_t offset, std::uint64_t& start, bool& found) {
  if (!seek(offset)) return false;
  std::size_t size = 4096;  // small reads first, since the LF is near in a file of short lines
  for (std::uint64_t at = offset;; size = blockBytes_) {
    blockOffset_ = at;
    std::ptrdiff_t got = read(block_, size);
    if (got <= 0) {
      found = false;
      start = at;
      return got == 0;
    }
    const void* lf = std::memchr(block_, '\n', static_cast<std::size_t>(got));
    if (lf != nullptr) {
      found = true;
      start = at + static_cast<std::uint64_t>(static_cast<const char*>(lf) - block_) + 1;
      return true;
    }
    at += static_cast<std::uint64_t>(got);
  }
}

// Not const although it could be: a read moves the file's offset, which is the reader's state.
// NOLINTNEXTLINE(readability-make-member-function-const)
std::ptrdiff_t LineReader::read(char* to, std::size_t size) {
  std::uint64_t at = offsetOf(to);
  if (at >= limit_) return 0;
  if (limit_ - at < size) size = static_cast<std::size_t>(limit_ - at);
  std::ptrdiff_t got =
      shared_ ? platform::readInputAt(file_, to, size, at) : platform::readInput(file_, to, size);
  // A file that ends before its size when opened was cut meanwhile: what a reading of it read
  // is not all of one version.
  return got == 0 && at < sizeOpened_ ? -1 : got;
}

bool LineReader::fill() {
  // The rest of the line moves in front of the block, so that the read goes to its start.
  std::size_t kept = static_cast<std::size_t>(end_ - pos_);
  blockOffset_ = offsetOf(end_);
  if (pos_ != block_ - kept) std::memmove(block_ - kept, pos_, kept);
  pos_ = block_ - kept;
  end_ = block_;
  while (!atEnd_ && static_cast<std::size_t>(end_ - pos_) <= kMaxLineBytes) {
    std::ptrdiff_t got = read(end_, blockBytes_ - static_cast<std::size_t>(end_ - block_));
    if (got < 0) {
      failed_ = true;
      zero_ = pos_;  // keeps the inline path out
      lineFeeds_ = 0;
      return false;
    }
    if (got == 0) {
      atEnd_ = true;
      if (end_ != pos_ && end_[-1] == kCtrlZ) --end_;
    }
    end_ += got;
  }
  findZero();
  return true;
}

void LineReader::findZero() {
  const void* zero = std::memchr(pos_, 0, static_cast<std::size_t>(end_ - pos_));
  zero_ = zero != nullptr ? static_cast<const char*>(zero) : end_;
}

void LineReader::passOver(std::size_t size) {
  pos_ += size;
  if (zero_ < pos_) findZero();
  resync();
}

void LineReader::resync() {
  chunk_ = base_ + (static_cast<std::size_t>(pos_ - base_) & ~(kChunkBytes - 1));
  lineFeeds_ = 0;
  if (chunk_ + kChunkBytes <= end_) {
    lineFeeds_ = lineFeedMask(chunk_) & (~std::uint64_t{0} << (pos_ - chunk_));
  }
}

std::size_t LineReader::nextPlainLines(std::string_view* lines, std::size_t capacity) {
  if constexpr (!kFastPaths) return 0;
  // The scan state is kept in locals, which no store to the lines can alias.
  char* pos = pos_;
  char* chunk = chunk_;
  std::uint64_t lineFeeds = lineFeeds_;
  const char* zero = zero_;
  const char* end = end_;
  std::size_t count = 0;
  while (count < capacity) {
    while (lineFeeds == 0 && chunk + 2 * kChunkBytes <= end && chunk < pos + kMaxLineBytes + 1) {
      chunk += kChunkBytes;
      lineFeeds = lineFeedMask(chunk);
    }
    if (lineFeeds == 0) break;
    char* lf = chunk + kernels::lowestBit(lineFeeds);
    std::size_t offset = static_cast<std::size_t>(lf - pos);
    if (lf >= zero || offset > kMaxLineBytes) break;
    if (offset > 0 && lf[-1] == '\r') {
      lf[-1] = '\n';
      lines[count++] = std::string_view(pos, offset);
    } else if (offset < kMaxLineBytes) {
      lines[count++] = std::string_view(pos, offset + 1);
    } else {
      break;
    }
    pos = lf + 1;
    lineFeeds &= lineFeeds - 1;
  }
  pos_ = pos;
  chunk_ = chunk;
  lineFeeds_ = lineFeeds;
  return count;
}

ReadStatus LineReader::nextSlow(std::string_view& text) {
  if (failed_) return ReadStatus::error;
  if (!atEnd_ && static_cast<std::size_t>(end_ - pos_) <= kMaxLineBytes && !fill()) {
    return ReadStatus::error;
  }
  std::size_t available = static_cast<std::size_t>(end_ - pos_);
  if (available == 0) return ReadStatus::end;

  // A read ends after an LF, after 127 bytes, or at the end of the file. A CR right before the
  // LF is not counted, so an LF may stand at offset 127 of the raw bytes and still fit.
  char* start = pos_;
  std::size_t window = available < kMaxLineBytes + 1 ? available : kMaxLineBytes + 1;
  char* lineEnd;  // end of the delivered bytes
  const void* found = std::memchr(start, '\n', window);
  if (found != nullptr) {
    char* lf = static_cast<char*>(const_cast<void*>(found));
    if (lf != start && lf[-1] == '\r') {
      lf[-1] = '\n';
      lineEnd = lf;
      pos_ = lf + 1;
    } else if (lf - start < static_cast<std::ptrdiff_t>(kMaxLineBytes)) {
      lineEnd = pos_ = lf + 1;
    } else {
      lineEnd = pos_ = start + kMaxLineBytes;
    }
  } else {
    lineEnd = pos_ = start + (window < kMaxLineBytes ? window : kMaxLineBytes);
  }

  const char* textEnd = lineEnd;
  if (zero_ < pos_) {
    if (zero_ < lineEnd) textEnd = zero_;
    findZero();
  }
  text = std::string_view(start, static_cast<std::size_t>(textEnd - start));
  resync();
  return ReadStatus::line;
}

}  // namespace stockscreen
