// Reads a text file as the lines that quote files and the stock list are made of: reads of at
// most 127 bytes, CR LF read as LF, a Ctrl-Z dropped only when it is the file's very last byte,
// and a zero byte ending the text of its line. Reads in large blocks (a small file in one);
// allocates only on open. A regular file that ends before the size it had when it was opened
// was cut meanwhile, and reads as a read error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/compiler.h"
#include "platform/platform.h"

namespace stockscreen {

// The longest line one read delivers, its LF included; longer lines come in pieces of this size.
inline constexpr std::size_t kMaxLineBytes = 127;

enum class ReadStatus { line, end, error };

class LineReader {
 public:
  LineReader() = default;
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Opens a file for reading. Fails for a name that cannot be opened and for a directory.
  // Throws std::bad_alloc when the read buffer cannot be allocated. A regular file must hold
  // the bytes of the size it has now: one that ends before them was cut meanwhile, and its
  // reading ends with ReadStatus::error.
  bool open(const char* path);

  // Reads the file that another reader opened, by position: every reader of one open file reads
  // it at once on its own thread, and the file's own position stays as it was (but on Windows).
  // It must stay open while this reader reads; closing this reader leaves it open. A regular
  // file must hold the bytes of the size it has now, as for open().
  // Throws std::bad_alloc when the read buffer cannot be allocated.
  void openShared(platform::Handle file);

  // Reads the open file again from its start, as a reader opened on it while it was `size`
  // bytes long (a regular file): for a reading begun anew, of the version the file is now.
  // False when the file cannot be positioned (a pipe, say).
  bool rewind(std::uint64_t size);

  // The open file this reader reads (kNoHandle when none).
  platform::Handle handle() const { return file_; }

  // Reads the next line. On ReadStatus::line, `text` holds the line's bytes up to its first zero
  // byte (with its LF, if it has one before that), valid until the next call. ReadStatus::error
  // means the file could not be read; the reader then stays at that state.
  ReadStatus next(std::string_view& text) {
    return nextPlainLines(&text, 1) == 1 ? ReadStatus::line : nextSlow(text);
  }

  // Reads up to `capacity` lines at once, the same lines next() would deliver one by one, and
  // sets `count` to how many; the status is that of next(). The texts stay valid until the
  // next read. A run of plain lines (each LF among its first 127 bytes, or 128 with a CR before
  // it, and no zero byte) comes whole; any other line alone.
  ReadStatus nextLines(std::string_view* lines, std::size_t capacity, std::size_t& count) {
    count = nextPlainLines(lines, capacity);
    if (count > 0) return ReadStatus::line;
    ReadStatus status = next(lines[0]);
    count = status == ReadStatus::line ? 1 : 0;
    return status;
  }

  // Moves a freshly opened reader to a byte offset of the file, which then reads as if it
  // started there. Returns false when the file cannot be positioned (a pipe, say).
  bool seek(std::uint64_t offset);

  // Makes a freshly opened reader read the file as if it ended at byte offset `end` (or before,
  // where it does end).
  void limitTo(std::uint64_t end) { limit_ = end; }

  // On a freshly opened reader: sets `start` to the offset just after the first LF at or after
  // byte offset `offset`, where a line starts, or to the end of the file when there is none,
  // and `found` to whether there is one. False when the file cannot be positioned or read. The
  // reader must be opened again before it reads lines.
  bool findLineStartAfter(std::uint64_t offset, std::uint64_t& start, bool& found);

  // The byte offset in the file of a byte of the text last delivered (its start, say), or of
  // one of bufferedBytes().
  std::uint64_t offsetOf(const char* byte) const {
    return blockOffset_ + static_cast<std::uint64_t>(byte - block_);
  }

  // The byte offset in the file of the next line.
  std::uint64_t offset() const { return offsetOf(pos_); }

  // The bytes read from the file and not delivered yet, from the next line's start on; empty
  // after a read error. Reads nothing; the bytes stay valid until the next read.
  std::string_view bufferedBytes() const {
    return failed_ ? std::string_view()
                   : std::string_view(pos_, static_cast<std::size_t>(end_ - pos_));
  }

  // Passes over the first `size` of bufferedBytes() without delivering their lines. They must
  // end with an LF, after which a line starts under the line rules.
  void passOver(std::size_t size);

  // Closes the file; safe to call on a reader that is not open.
  void close();

 private:
  // Delivers the plain lines ahead, at most `capacity`: each has its LF among its first 127
  // bytes (128 with a CR before the LF) and no zero byte. The LFs are found 64 bytes at a time,
  // ahead of the lines, so finding one does not wait for the line before.
  std::size_t nextPlainLines(std::string_view* lines, std::size_t capacity);
  ReadStatus nextSlow(std::string_view& text);
  bool fill();      // Makes at least kMaxLineBytes + 1 bytes available, unless the file ends first.
  void resync();    // Points the LF scan at pos_ after the general path has moved it.
  void findZero();  // Points zero_ at the first zero byte at or after pos_, or at end_.

  // Allocates the buffer unless one of a block of `blockBytes` or more is there. Throws
  // std::bad_alloc.
  void allocate(std::size_t blockBytes);
  void start();      // Empties the buffer of a freshly opened reader.
  void startFile();  // The same for a file, of the size it has now. Throws std::bad_alloc.
  std::ptrdiff_t read(char* to, std::size_t size);  // From the file.

  platform::Handle file_ = platform::kNoHandle;
  bool shared_ = false;  // file_ belongs to another reader and is read by position
  // The buffer: room for the unread rest of a line, then the block that each read fills, whose
  // start is aligned for a fast copy out of the system's cache, then room for the LF scan.
  std::unique_ptr<char[]> buffer_;
  std::size_t blockBytes_ = 0;  // the size of the block
  char* base_ = nullptr;        // the buffer's first byte at an address aligned to 64
  char* block_ = nullptr;       // where each read of a block starts
  char* pos_ = nullptr;         // first byte not yet delivered
  char* end_ = nullptr;         // end of the bytes read so far
  const char* zero_ = nullptr;  // first zero byte at or after pos_, or end_ when there is none
  bool atEnd_ = false;          // the file has no more bytes beyond end_
  bool failed_ = false;
  // The LF scan: the bits of lineFeeds_ mark the LFs at or after pos_ in the 64 bytes at
  // chunk_ (none when those bytes are not all read yet); between pos_ and chunk_ there is none.
  //
  // Between calls these hold: base_ <= pos_ <= end_, and chunk_ lies a multiple of 64 bytes
  // from base_ (before pos_, in pos_'s 64 bytes, or ahead of it); no LF stands from pos_ up to
  // chunk_; the set bits of lineFeeds_ are exactly the LFs of the 64 bytes at chunk_ at or after
  // pos_, and lineFeeds_ is 0 while those 64 bytes are not all read; zero_ is the first zero
  // byte from pos_ on among the bytes read, or end_ (pos_ after a failed read, which keeps the
  // batch path out). Whatever moves pos_ other than the batch scan calls resync() after it.
  char* chunk_ = nullptr;
  std::uint64_t lineFeeds_ = 0;
  std::uint64_t blockOffset_ = 0;  // the file offset of block_ (modulo 2^64 when before it)
  std::uint64_t limit_ = ~std::uint64_t{0};  // the offset at which reading stops
  // The size of a regular file when it was opened, which it must not end before; 0 for any
  // other file.
  std::uint64_t sizeOpened_ = 0;
};

}  // namespace stockscreen
