// A kept console is the text the day would have printed, byte for byte. A stop line is noted
// as it is printed or kept, the same either way.
#include "run/day_console.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "text/format.h"

namespace stockscreen {

void DayConsole::noteStopLine(std::string_view text) {
  if (reportWritten_ || stopLength_ != 0 ||
      !(text.starts_with("Error") || text.starts_with("*** New:")))
    return;
  text = text.substr(0, text.find('\n'));
  stopLength_ = std::min(text.size(), sizeof stopLine_);
  std::memcpy(stopLine_, text.data(), stopLength_);
}

void DayConsole::printText(std::string_view text) {
  noteStopLine(text);
  if (out_ != nullptr) {
    out_->write(text);
  } else {
    kept_.append(text);
  }
}

void DayConsole::printFormatted(const char* format, va_list args) {
  char text[kFormatBufferBytes];
  std::size_t length = vformatText(text, sizeof text, format, args);
  printText(std::string_view(text, length));
}

void DayConsole::print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  printFormatted(format, args);
  va_end(args);
}

void DayConsole::progress(const char* format, ...) {
  if (quiet_) return;
  va_list args;
  va_start(args, format);
  printFormatted(format, args);
  va_end(args);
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
