// A buffered writer to an open file that writes every LF as CR LF, as the console and the
// report file both require. It allocates nothing and remembers whether any write failed. It can
// hold back what follows a point of the text until the text that belongs at that point is
// known, for the console of a range whose day is still being written to disk.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/compiler.h"
#include "platform/platform.h"

namespace stockscreen {

class CrLfWriter {
 public:
  // The size of the writer's own buffer.
  static constexpr std::size_t kBufferBytes = 64 * 1024;

  explicit CrLfWriter(platform::Handle file) : file_(file) {}
  // A writer whose buffer is `buffer`, of at least kBufferBytes, instead of its own (which an
  // empty one leaves it); the caller keeps it for as long as what is left unwritten in it is
  // wanted.
  CrLfWriter(platform::Handle file, std::span<char> buffer) : file_(file) {
    if (buffer.size() >= kBufferBytes) {
      buffer_ = buffer.data();
      capacity_ = buffer.size();
    }
  }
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
  // piece is dropped and later writes still go out. What is held back stays.
  bool flush();

  // False once a write failed.
  bool ok() const { return !failed_; }

  // What is buffered and not written yet, for the caller to write, while nothing is held back.
  std::string_view unwritten() const { return {buffer_, used_}; }

  // What belongs where the writer holds back: asked for once the buffer is full of held-back
  // text, when it must be given at once.
  class Insert {
   public:
    virtual std::string_view text() noexcept = 0;

   protected:
    ~Insert() = default;
  };

  // Holds back everything written from now on, until release() puts a text before it; when
  // the held-back text fills the buffer first, `insert` gives that text. Nothing is held back
  // twice at once: a writer that holds back releases first what `insert` of the earlier
  // holding gives.
  void holdBack(Insert& insert);

  // Writes `text` where the writer holds back, then all that it held back, and holds back no
  // more; `text` alone when it holds nothing back.
  void release(std::string_view text);

 private:
  // Writes out the buffer up to `end`, and keeps the rest at its start.
  void writeOut(std::size_t end);
  // Writes bytes out, noting a failure.
  void writeAll(const char* bytes, std::size_t size);

  platform::Handle file_;
  std::size_t used_ = 0;
  bool failed_ = false;
  Insert* insert_ = nullptr;  // while holding back
  std::size_t held_ = 0;      // where the held-back text starts
  char ownBuffer_[kBufferBytes];
  char* buffer_ = ownBuffer_;
  std::size_t capacity_ = kBufferBytes;
};

}  // namespace stockscreen
