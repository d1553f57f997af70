// Lines of small quote files for the end-to-end tests.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "e2e/run_binary.h"

namespace stockscreen::testing {

inline const std::string kHeader = "CODE,NAME,DATE,OPEN,HIGH,LOW,CLOSE,VOLUME\n";

// An index line of a trading day.
inline std::string indexLine(const std::string& date) { return "AEX,I," + date + ",512.25\n"; }

// A quote line with its price text as field 7, followed by a volume field.
inline std::string quoteLine(const std::string& code, const std::string& date,
                             const std::string& price) {
  return code + ",D," + date + ",1.00,1.00,1.00," + price + ",1000\n";
}

// A listed stock with its prices on the reference trading day and on the target date.
struct Listed {
  std::string code, name;
  char rankClass, group;
  std::string reference, target;
};

// The stock list and the two quote files of an exchange with one trading day in each year,
// `referenceDay` and `targetDate` (YYYYMMDD), by file name.
inline std::map<std::string, std::string> exchangeFiles(const std::vector<Listed>& stocks,
                                                        const std::string& referenceDay,
                                                        const std::string& targetDate) {
  std::string list, reference = kHeader + indexLine(referenceDay),
                    target = kHeader + indexLine(targetDate);
  for (const Listed& s : stocks) {
    list += listLine(s.code, s.name, s.rankClass, s.group);
    reference += quoteLine(s.code, referenceDay, s.reference);
    target += quoteLine(s.code, targetDate, s.target);
  }
  return {{"AANDELEN.LST", list},
          {referenceDay.substr(0, 4) + ".PRN", reference},
          {targetDate.substr(0, 4) + ".PRN", target}};
}

}  // namespace stockscreen::testing
