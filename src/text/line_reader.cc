// Block reading with the line rules applied on the fly: each LF is looked for inside a window of
// 128 bytes, the zero bytes of the block are tracked with one memchr per zero, and a CR LF is
// turned into LF in place. Plain lines are handed out in batches; the general path reads one.
#include "text/line_reader.h"

#include <emmintrin.h>

#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stockscreen {

namespace {

constexpr std::size_t kBlockBytes = 256 * 1024;
constexpr std::size_t kChunkBytes = 64;
constexpr char kCtrlZ = 26;

// Bit i is set when p[i] is an LF, for i from 0 to 63.
std::uint64_t lineFeedMask(const char* p) {
  const __m128i lineFeed = _mm_set1_epi8('\n');
  std::uint64_t mask = 0;
  for (int i = 0; i < 4; ++i) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    auto bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lineFeed)));
    mask |= std::uint64_t{bits} << (16 * i);
  }
  return mask;
}

}  // namespace

LineReader::~LineReader() { close(); }

bool LineReader::open(const char* path) {
  close();
  // The slack behind the block keeps the address of the chunk after the last one in range.
  if (!buffer_) buffer_.reset(new char[kBlockBytes + 2 * kChunkBytes]);
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  pos_ = end_ = buffer_.get();
  zero_ = end_;
  atEnd_ = false;
  failed_ = false;
  baseOffset_ = 0;
  resync();
  return true;
}

bool LineReader::seek(std::uint64_t offset) {
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(offset)) {
    return false;
  }
  baseOffset_ = offset;
  return true;
}

void LineReader::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool LineReader::fill() {
  char* base = buffer_.get();
  std::size_t kept = static_cast<std::size_t>(end_ - pos_);
  baseOffset_ += static_cast<std::uint64_t>(pos_ - base);
  if (pos_ != base) std::memmove(base, pos_, kept);
  pos_ = base;
  end_ = base + kept;
  while (!atEnd_ && static_cast<std::size_t>(end_ - pos_) <= kMaxLineBytes) {
    ssize_t got = ::read(fd_, end_, kBlockBytes - static_cast<std::size_t>(end_ - base));
    if (got < 0) {
      if (errno == EINTR) continue;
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
  const void* zero = std::memchr(pos_, 0, static_cast<std::size_t>(end_ - pos_));
  zero_ = zero ? static_cast<const char*>(zero) : end_;
  return true;
}

void LineReader::resync() {
  char* base = buffer_.get();
  chunk_ = base + (static_cast<std::size_t>(pos_ - base) & ~(kChunkBytes - 1));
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
    char* lf = chunk + __builtin_ctzll(lineFeeds);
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
  if (found) {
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
    const void* zero = std::memchr(pos_, 0, static_cast<std::size_t>(end_ - pos_));
    zero_ = zero ? static_cast<const char*>(zero) : end_;
  }
  text = std::string_view(start, static_cast<std::size_t>(textEnd - start));
  resync();
  return ReadStatus::line;
}

}  // namespace stockscreen
