// Writes go out with write(2) in a loop over short writes; EINTR is retried and any other
// error marks the writer as failed and drops the piece.
#include "text/crlf_writer.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include <unistd.h>

#include "text/format.h"

namespace stockscreen {

void CrLfWriter::write(std::string_view text) {
  for (char c : text) {
    if (used_ + 2 > kBufferBytes) flush();
    if (c == '\n') buffer_[used_++] = '\r';
    buffer_[used_++] = c;
  }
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
  const char* pos = buffer_;
  std::size_t left = used_;
  used_ = 0;
  while (left > 0) {
    ssize_t written = ::write(fd_, pos, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      failed_ = true;
      break;
    }
    pos += written;
    left -= static_cast<std::size_t>(written);
  }
  return !failed_;
}

}  // namespace stockscreen
