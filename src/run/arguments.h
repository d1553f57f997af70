// The command line: "--help" (or "-h") or "--version" (or "-V") alone, or the options "--csv",
// "--chart", "--quiet", "--picks" and "--horizons LIST" (first, in any order, each at most once)
// followed by at most one date argument YYYYMMDD, or by "--from" and one or two dates of eight
// digits, the first and the last day of a range; "--picks" and "--horizons" go with "--from" only.
#pragma once

#include "eval/horizons.h"

namespace stockscreen {

struct Arguments {
  // noRangeDate: "--from" without a date; badRangeDate: one of its dates is not eight digits;
  // optionAfterDate: an option after the date or after the first date of "--from".
  // noHorizons: "--horizons" last; badHorizons: its list is not one; rangeOptionAlone: "--picks"
  // or "--horizons" without "--from".
  enum class Kind {
    screen,
    help,
    version,
    tooMany,
    noRangeDate,
    badRangeDate,
    optionAfterDate,
    noHorizons,
    badHorizons,
    rangeOptionAlone,
  };
  Kind kind = Kind::screen;
  bool csv = false;               // also write the CSV file of every stock
  bool chart = false;             // also write the chart of the groups
  const char* date = nullptr;     // the date argument as given; none without one
  bool range = false;             // "--from": every trading day from `from` to `to`
  const char* from = nullptr;     // with "--from": its first date, eight digits
  const char* to = nullptr;       // and its second one; none without it
  const char* badDate = nullptr;  // with badRangeDate: the argument that is no date

  // "--quiet": each day leaves out its phase lines and its skipped stocks.
  bool quiet = false;
  // With optionAfterDate: the option that stands after a date.
  const char* lateOption = nullptr;
  // A range's options: the picks file of its days' ranked stocks, the horizons its days are
  // followed to, and with badHorizons the list as given and what is wrong with it.
  bool picks = false;
  bool horizonsGiven = false;
  Horizons horizons;
  const char* horizonsText = nullptr;
  HorizonsProblem horizonsProblem = HorizonsProblem::none;
};

// Reads the process arguments. Anything after the options is read as the date, so a second
// argument there or an option given twice is Kind::tooMany, and so is an argument that starts
// with "--" but is no option, and "--help" or "--version" (or their short forms) beside other
// arguments: none of them is a date a user meant. An option after the date, or after the first
// date of "--from", is Kind::optionAfterDate. After "--from" stand one or two dates, each of
// exactly eight digits; a third argument is Kind::tooMany.
Arguments readArguments(int argc, const char* const* argv);

}  // namespace stockscreen
