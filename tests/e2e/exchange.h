// Small exchanges for the end-to-end tests: a stock list and two quote files of one trading day
// each, and the test that writes them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "e2e/input_lines.h"
#include "e2e/run_binary.h"

namespace stockscreen::testing {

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

// A test of a run on an exchange of exchangeFiles, with the reference day 19970317 and the
// target date 19980325 unless the test names others.
class ExchangeTest : public RunTest {
 protected:
  void writeExchange(const std::vector<Listed>& stocks,
                     const std::string& referenceDay = "19970317",
                     const std::string& targetDate = "19980325") {
    for (const auto& [name, bytes] : exchangeFiles(stocks, referenceDay, targetDate)) {
      write(name, bytes);
    }
  }
};

}  // namespace stockscreen::testing
