// A full buffer goes out whole through the platform's write; a failure marks the writer as
// failed and drops the piece.
#include "text/crlf_writer.h"

#include <cstdarg>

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
  if (used_ > 0 && !platform::writeAll(file_, buffer_, used_)) failed_ = true;
  used_ = 0;
  return !failed_;
}

}  // namespace stockscreen
