// The run driver: the command line read, then one day screened, or a range of days.
#include "run/run.h"

#include "platform/platform.h"
#include "run/arguments.h"
#include "run/day.h"
#include "run/help_text.h"
#include "run/range.h"
#include "threads/pool.h"

namespace stockscreen {

namespace {

// "--horizons" without its list or with one that is none, "--picks" or "--horizons" without a
// range.
void printRangeOptionError(CrLfWriter& console, const Arguments& arguments) {
  if (arguments.kind == Arguments::Kind::noHorizons) {
    console.print("Error: --horizons needs trading days such as 5,20,60\n");
  } else if (arguments.kind == Arguments::Kind::rangeOptionAlone) {
    console.print("Error: --picks and --horizons are options of a range, with --from\n");
  } else if (arguments.horizonsProblem == HorizonsProblem::notANumber) {
    console.print("Error: --horizons %s: a horizon is a number of trading days from 1 to %u\n",
                  arguments.horizonsText, kLongestHorizon);
  } else if (arguments.horizonsProblem == HorizonsProblem::notIncreasing) {
    console.print("Error: --horizons %s: each horizon must be longer than the one before\n",
                  arguments.horizonsText);
  } else {
    console.print("Error: --horizons %s: at most %u horizons\n", arguments.horizonsText,
                  static_cast<unsigned>(kMostHorizons));
  }
}

// Prints what the command line asks for instead of a run, and returns true when it did:
// "--help" or "--version" (or "-h", "-V") as the only argument prints the usage or the version;
// too many arguments, or one such as "--hlp" that is no option, print their error, and so does
// a range without its dates of eight digits.
bool answeredWithoutScreening(CrLfWriter& console, const Arguments& arguments) {
  switch (arguments.kind) {
    case Arguments::Kind::help:
      console.write(kUsage);
      return true;
    case Arguments::Kind::version:
      console.write(kVersion);
      return true;
    case Arguments::Kind::tooMany:
      console.print("Error: only YYYYMMDD can be used as an argument\n");
      return true;
    case Arguments::Kind::noRangeDate:
      console.print("Error: --from needs a date YYYYMMDD\n");
      return true;
    case Arguments::Kind::badRangeDate:
      // An empty argument is named as two quotes, so that the line shows it.
      console.print("Error: %s is not a date YYYYMMDD of eight digits\n",
                    *arguments.badDate == '\0' ? "\"\"" : arguments.badDate);
      return true;
    case Arguments::Kind::optionAfterDate:
      console.print("Error: option %s must come before the date or --from\n", arguments.lateOption);
      return true;
    case Arguments::Kind::noHorizons:
    case Arguments::Kind::badHorizons:
    case Arguments::Kind::rangeOptionAlone:
      printRangeOptionError(console, arguments);
      return true;
    case Arguments::Kind::screen:
      break;
  }
  return false;
}

// A run of one date, or of no date, as given by `arguments`.
void screenOneDay(CrLfWriter& console, const Arguments& arguments) {
  ReadingPool pool(ReadingPool::ofMachine());
  Day day(console, pool);
  day.arguments = arguments;
  screenDayAlone(day);
}

}  // namespace

void runScreening(int argc, const char* const* argv, CrLfWriter& console) {
  Arguments arguments = readArguments(argc, argv);
  if (answeredWithoutScreening(console, arguments)) return;
  if (arguments.range) {
    screenRange(console, arguments);
  } else {
    screenOneDay(console, arguments);
  }
}

}  // namespace stockscreen
