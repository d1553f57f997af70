// The stock list's lines of the end-to-end tests.
#include "e2e/input_lines.h"

#include <cstdio>

namespace stockscreen::testing {

std::string listLine(const std::string& code, const std::string& name, char rankClass, char group) {
  char line[128];
  std::snprintf(line, sizeof line, "%-10s%-20s%15s%c%4s%c\n", code.c_str(), name.c_str(), "",
                rankClass, "", group);
  return line;
}

}  // namespace stockscreen::testing
