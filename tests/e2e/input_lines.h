// The lines of the input files that the end-to-end tests write: quote files and the stock
// list.
#pragma once

#include <string>

#include "quote_lines.h"

namespace stockscreen::testing {

inline const std::string& kHeader = kQuoteHeader;

// An index line of a trading day.
inline std::string indexLine(const std::string& date) { return "AEX,I," + date + ",512.25\n"; }

// A quote line with its price text as field 7, followed by a volume field.
inline std::string quoteLine(const std::string& code, const std::string& date,
                             const std::string& price) {
  return code + ",D," + date + ",1.00,1.00,1.00," + price + ",1000\n";
}

// A stock list line in its fixed columns: code, name, 15 unused, class, 4 unused, group, LF.
std::string listLine(const std::string& code, const std::string& name, char rankClass, char group);

}  // namespace stockscreen::testing
