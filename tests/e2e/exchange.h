// Lines of small quote files for the end-to-end tests.
#pragma once

#include <string>

namespace stockscreen::testing {

inline const std::string kHeader = "CODE,NAME,DATE,OPEN,HIGH,LOW,CLOSE,VOLUME\n";

// An index line of a trading day.
inline std::string indexLine(const std::string& date) { return "AEX,I," + date + ",512.25\n"; }

// A quote line with its price text as field 7, followed by a volume field.
inline std::string quoteLine(const std::string& code, const std::string& date,
                             const std::string& price) {
  return code + ",D," + date + ",1.00,1.00,1.00," + price + ",1000\n";
}

}  // namespace stockscreen::testing
