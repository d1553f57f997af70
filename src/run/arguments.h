// The command line: "--help" (or "-h") or "--version" (or "-V") alone, or the options "--csv"
// and "--chart" (first, in either order, each at most once) followed by at most one date
// argument YYYYMMDD.
#pragma once

namespace stockscreen {

struct Arguments {
  enum class Kind { screen, help, version, tooMany };
  Kind kind = Kind::screen;
  bool csv = false;            // also write the CSV file of every stock
  bool chart = false;          // also write the chart of the groups
  const char* date = nullptr;  // the date argument as given; none without one
};

// Reads the process arguments. Anything after the options is read as the date, so a second
// argument there, an option given twice, or an option after the date is Kind::tooMany, and so
// is an argument that starts with "--" but is no option, and "--help" or "--version" (or their
// short forms) beside other arguments: none of them is a date a user meant.
Arguments readArguments(int argc, const char* const* argv);

}  // namespace stockscreen
