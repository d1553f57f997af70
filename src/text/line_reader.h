// Reads a text file as the lines that quote files and the stock list are made of: reads of at
// most 127 bytes, CR LF read as LF, a Ctrl-Z dropped only when it is the file's very last byte,
// and a zero byte ending the text of its line. Reads in large blocks; allocates only on open.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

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
  // Throws std::bad_alloc when the read buffer cannot be allocated.
  bool open(const char* path);

  // Reads the next line. On ReadStatus::line, `text` holds the line's bytes up to its first zero
  // byte (with its LF, if it has one before that), valid until the next call. ReadStatus::error
  // means the file could not be read; the reader then stays at that state.
  ReadStatus next(std::string_view& text);

  // Closes the file; safe to call on a reader that is not open.
  void close();

 private:
  bool fill();  // Makes at least kMaxLineBytes + 1 bytes available, unless the file ends first.

  int fd_ = -1;
  std::unique_ptr<char[]> buffer_;
  char* pos_ = nullptr;         // first byte not yet delivered
  char* end_ = nullptr;         // end of the bytes read so far
  const char* zero_ = nullptr;  // first zero byte at or after pos_, or end_ when there is none
  bool atEnd_ = false;          // the file has no more bytes beyond end_
  bool failed_ = false;
};

}  // namespace stockscreen
