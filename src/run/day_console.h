// The console of one day: the run's console itself, for a run of one day and for a day of a
// range screened in its turn; or the day's own text, kept until its turn, for a day of a range
// computed ahead on another thread, which prints nothing meanwhile.
#pragma once

#include <string>
#include <string_view>

#include "platform/compiler.h"
#include "text/crlf_writer.h"

namespace stockscreen {

class DayConsole {
 public:
  // The console of a day printed as it goes.
  explicit DayConsole(CrLfWriter& out) : out_(&out) {}
  // The console of a day computed ahead, kept.
  DayConsole() = default;
  DayConsole(const DayConsole&) = delete;
  DayConsole& operator=(const DayConsole&) = delete;

  // Formats as formatText does and prints the result, or keeps it. Keeping it may throw
  // std::bad_alloc.
  void print(const char* format, ...) STOCKSCREEN_PRINTF_FORMAT(2, 3);

  // Writes out what the run's console holds, so that a reader sees the phase begin; nothing
  // for a kept console.
  void flush();

  // True while the console keeps what it prints.
  bool kept() const { return out_ == nullptr; }

  // The day's turn: what was kept is printed on `out`, and all that follows too.
  void release(CrLfWriter& out);

 private:
  CrLfWriter* out_ = nullptr;
  std::string kept_;  // LF line ends, turned into CR LF when printed
};

}  // namespace stockscreen
