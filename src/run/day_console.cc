// A kept console is the text the day would have printed, byte for byte.
#include "run/day_console.h"

#include <cstdarg>

#include "text/format.h"

namespace stockscreen {

void DayConsole::print(const char* format, ...) {
  char text[kFormatBufferBytes];
  va_list args;
  va_start(args, format);
  std::size_t length = vformatText(text, sizeof text, format, args);
  va_end(args);
  if (out_ != nullptr) {
    out_->write(std::string_view(text, length));
  } else {
    kept_.append(text, length);
  }
}

void DayConsole::flush() {
  if (out_ != nullptr) out_->flush();
}

void DayConsole::release(CrLfWriter& out) {
  out_ = &out;
  out.write(kept_);
  std::string().swap(kept_);
}

}  // namespace stockscreen
