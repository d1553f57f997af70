// The console of one day: the run's console itself, for a run of one day and for a day of a
// range screened in its turn; or the day's own text, kept until its turn, for a day of a range
// computed ahead on another thread, which prints nothing meanwhile. Either way it notes what a
// range's summary takes of the day: its first stop line, and whether its report was written.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/compiler.h"
#include "text/crlf_writer.h"

namespace stockscreen {

// The most bytes of a stop line that a console notes; every stop line of a day is shorter.
inline constexpr std::size_t kStopLineBytes = 256;

class DayConsole {
 public:
  // The console of a day printed as it goes.
  explicit DayConsole(CrLfWriter& out) : out_(&out) {}
  // The console of a day computed ahead, kept.
  DayConsole() = default;
  DayConsole(const DayConsole&) = delete;
  DayConsole& operator=(const DayConsole&) = delete;

  // Formats as formatText does and prints the result, or keeps it. Keeping it may throw
  // std::bad_alloc. The first line that starts with "Error" or "*** New:" before the report was
  // written is noted.
  void print(const char* format, ...) STOCKSCREEN_PRINTF_FORMAT(2, 3);

  // A line of the day's progress (a phase, a stock skipped): printed as print does, unless the
  // console is quiet.
  void progress(const char* format, ...) STOCKSCREEN_PRINTF_FORMAT(2, 3);

  // With --quiet, the progress lines are left out.
  void setQuiet(bool quiet) { quiet_ = quiet; }

  // Writes out what the run's console holds, so that a reader sees the phase begin; nothing
  // for a kept console.
  void flush();

  // True while the console keeps what it prints.
  bool kept() const { return out_ == nullptr; }

  // The day's turn: what was kept is printed on `out`, and all that follows too.
  void release(CrLfWriter& out);

  // The day's report has its name.
  void noteReportWritten() { reportWritten_ = true; }
  bool reportWritten() const { return reportWritten_; }

  // The first line the day printed that stopped it, without its line end; empty if none.
  std::string_view stopLine() const { return std::string_view(stopLine_, stopLength_); }

 private:
  void printFormatted(const char* format, va_list args) STOCKSCREEN_PRINTF_FORMAT(2, 0);
  void printText(std::string_view text);
  void noteStopLine(std::string_view text);

  CrLfWriter* out_ = nullptr;
  std::string kept_;  // LF line ends, turned into CR LF when printed
  bool quiet_ = false;
  bool reportWritten_ = false;
  std::size_t stopLength_ = 0;
  char stopLine_[kStopLineBytes] = {};
};

}  // namespace stockscreen
