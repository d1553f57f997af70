// A full buffer goes out whole through the platform's write; a failure marks the writer as
// failed and drops the piece.
#include "text/crlf_writer.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "text/format.h"

namespace stockscreen {

void CrLfWriter::write(std::string_view text) {
  // Runs of bytes other than LF are copied whole; the buffer goes out once it has no room left
  // for a CR LF, the same points at which a byte-by-byte copy would send it.
  while (!text.empty()) {
    if (used_ + 2 > kBufferBytes) flush();
    if (text.front() == '\n') {
      buffer_[used_++] = '\r';
      buffer_[used_++] = '\n';
      text.remove_prefix(1);
      continue;
    }
    std::size_t run = std::min(text.find('\n'), text.size());
    run = std::min(run, kBufferBytes - 1 - used_);
    std::memcpy(buffer_ + used_, text.data(), run);
    used_ += run;
    text.remove_prefix(run);
  }
}

void CrLfWriter::writeLine(std::string_view line) {
  if (used_ + line.size() + 2 > kBufferBytes) {
    write(line);
    write("\n");
    return;
  }
  std::memcpy(buffer_ + used_, line.data(), line.size());
  used_ += line.size();
  buffer_[used_++] = '\r';
  buffer_[used_++] = '\n';
}

void CrLfWriter::print(const char* format, ...) {
  char text[kFormatBufferBytes];
  va_list args;
  va_start(args, format);
  std::size_t length = vformatText(text, sizeof text, format, args);
  va_end(args);
  write(std::string_view(text, length));
}

bool CrLfWriter::flush() {
  writeAll(buffer_, used_);
  used_ = 0;
  return !failed_;
}

void CrLfWriter::writeAll(const char* bytes, std::size_t size) {
  if (size > 0 && !platform::writeAll(file_, bytes, size)) failed_ = true;
}

}  // namespace stockscreen
