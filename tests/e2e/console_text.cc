// The console texts that the end-to-end tests expect.
#include "e2e/console_text.h"

#include "test_files.h"

namespace stockscreen::testing {

std::string console(const std::string& lines) { return withCrLf(lines); }

std::string consoleUpToSorting(const std::string& referenceDate, const std::string& referenceSkips,
                               const std::string& targetSkips) {
  // The skip texts are joined in before the conversion, so callers pass plain LF and end every
  // line themselves; without a final LF the next step's message would run on in the same line.
  return console("Searching " + referenceDate +
                 " in 1997.PRN\n"
                 "Loading stock data from AANDELEN.LST\n"
                 "Loading quotes from 1998.PRN\n"
                 "Loading quotes from 1997.PRN\n" +
                 referenceSkips + "Performing data checks and calculations\n" + targetSkips +
                 "Sorting\n");
}

std::string consoleOfReport(const std::string& report, bool replaced) {
  std::string deleted = replaced ? "Already existing file " + report + " will be deleted.\n" : "";
  // The leading LF gives an empty line before "File" in both cases; when replaced, it follows the
  // deletion message.
  return console(deleted + "\nFile " + report + " is being created\n");
}

}  // namespace stockscreen::testing
