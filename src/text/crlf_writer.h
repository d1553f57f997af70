// A buffered writer to an open file that writes every LF as CR LF, as the console and the
// report file both require. It allocates nothing and remembers whether any write failed.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/compiler.h"
#include "platform/platform.h"

namespace stockscreen {

class CrLfWriter {
 public:
  // The size of the writer's own buffer.
  static constexpr std::size_t kBufferBytes = std::size_t{64} * 1024;

  explicit CrLfWriter(platform::Handle file) : file_(file) {}
  CrLfWriter(const CrLfWriter&) = delete;
  CrLfWriter& operator=(const CrLfWriter&) = delete;

  // Appends text, turning each LF into CR LF; writes out the buffer whenever it fills.
  void write(std::string_view text);

  // Appends a line that holds no LF, then its CR LF: the same as write() of the line and an LF,
  // without looking for LFs in it.
  void writeLine(std::string_view line);

  // Formats as formatText does and writes the result.
  void print(const char* format, ...) STOCKSCREEN_PRINTF_FORMAT(2, 3);

  // Writes out what is buffered. Returns false if this or any earlier write failed; a failed
  // piece is dropped and later writes still go out.
  bool flush();

  // False once a write failed.
  bool ok() const { return !failed_; }

 private:
  // Writes bytes out, noting a failure.
  void writeAll(const char* bytes, std::size_t size);

  platform::Handle file_;
  std::size_t used_ = 0;
  bool failed_ = false;
  char buffer_[kBufferBytes];
};

}  // namespace stockscreen
