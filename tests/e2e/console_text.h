// The console texts of the tool's runs that the end-to-end tests expect, with the CR LF it
// writes.
#pragma once

#include <string>

#include "e2e/run_options.h"

namespace stockscreen::testing {

// The platform's error number for deleting a directory, as "Error (SYS%04u)" prints it:
// ERROR_ACCESS_DENIED on Windows, EISDIR on Linux.
inline const std::string kDirectoryDeleteError = kOnWindows ? "0005" : "0021";

// The console text of `lines`, each LF written as CR LF.
std::string console(const std::string& lines);

// The console of a run of a target date in 1998.PRN from the search of `referenceDate` in
// 1997.PRN to "Sorting", with the skipped stocks that each matching prints.
std::string consoleUpToSorting(const std::string& referenceDate,
                               const std::string& referenceSkips = "",
                               const std::string& targetSkips = "");

// The console after "Sorting" of a run that writes the report `report`, deleting an old one
// first when `replaced`.
std::string consoleOfReport(const std::string& report, bool replaced = false);

}  // namespace stockscreen::testing
