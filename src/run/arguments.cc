// The command line read in one pass: the sole options first, then the flags, then the date or
// the range.
#include "run/arguments.h"

#include <string_view>

namespace stockscreen {

namespace {

// The flag of the option an argument names, or none.
bool* optionFlag(std::string_view argument, Arguments& arguments) {
  if (argument == "--csv") return &arguments.csv;
  if (argument == "--chart") return &arguments.chart;
  if (argument == "--quiet") return &arguments.quiet;
  if (argument == "--picks") return &arguments.picks;
  if (argument == "--horizons") return &arguments.horizonsGiven;
  return nullptr;
}

// True when an argument names one of the options that come before the date.
bool isOption(std::string_view argument) {
  Arguments unused;
  return optionFlag(argument, unused) != nullptr;
}

// An option among argv[first] on, which stand after a date: Kind::optionAfterDate, naming it.
bool findLateOption(int argc, const char* const* argv, int first, Arguments& arguments) {
  for (int k = first; k < argc; ++k) {
    if (!isOption(argv[k])) continue;
    arguments.kind = Arguments::Kind::optionAfterDate;
    arguments.lateOption = argv[k];
    return true;
  }
  return false;
}

// "--help" or "--version", or their short forms: only the sole argument.
Arguments::Kind soleOption(std::string_view argument) {
  if (argument == "--help" || argument == "-h") return Arguments::Kind::help;
  if (argument == "--version" || argument == "-V") return Arguments::Kind::version;
  return Arguments::Kind::screen;
}

// An argument that can be no date: it looks like an option but is none in its place.
bool isMisplacedOption(std::string_view argument) {
  return argument.starts_with("--") || soleOption(argument) != Arguments::Kind::screen;
}

// A date of a range: exactly eight decimal digits.
bool isEightDigitDate(std::string_view argument) {
  if (argument.size() != 8) return false;
  for (char c : argument) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The dates after "--from", from argv[first] on.
void readRange(int argc, const char* const* argv, int first, Arguments& arguments) {
  arguments.range = true;
  int count = argc - first;
  if (count == 0) {
    arguments.kind = Arguments::Kind::noRangeDate;
    return;
  }
  if (findLateOption(argc, argv, first + 1, arguments)) return;
  if (count > 2) {
    arguments.kind = Arguments::Kind::tooMany;
    return;
  }
  arguments.from = argv[first];
  if (count == 2) arguments.to = argv[first + 1];
  for (const char* date : {arguments.from, arguments.to}) {
    if (date != nullptr && !isEightDigitDate(date)) {
      arguments.kind = Arguments::Kind::badRangeDate;
      arguments.badDate = date;
      return;
    }
  }
}

// The list after "--horizons", argv[at]; false when there is none or it is no list.
bool readHorizonsAt(int argc, const char* const* argv, int at, Arguments& arguments) {
  if (at >= argc) {
    arguments.kind = Arguments::Kind::noHorizons;
    return false;
  }
  arguments.horizonsProblem = readHorizons(argv[at], arguments.horizons);
  if (arguments.horizonsProblem == HorizonsProblem::none) return true;
  arguments.kind = Arguments::Kind::badHorizons;
  arguments.horizonsText = argv[at];
  return false;
}

}  // namespace

Arguments readArguments(int argc, const char* const* argv) {
  Arguments arguments;
  if (argc == 2) {
    arguments.kind = soleOption(argv[1]);
    if (arguments.kind != Arguments::Kind::screen) return arguments;
  }
  int next = 1;
  bool repeated = false;
  for (; next < argc; ++next) {
    bool* flag = optionFlag(argv[next], arguments);
    if (flag == nullptr) break;
    repeated = repeated || *flag;
    *flag = true;
    if (flag == &arguments.horizonsGiven && !readHorizonsAt(argc, argv, ++next, arguments)) {
      return arguments;
    }
  }
  if (!repeated && next < argc && std::string_view(argv[next]) == "--from") {
    readRange(argc, argv, next + 1, arguments);
  } else if (!repeated && next < argc && !isMisplacedOption(argv[next]) &&
             findLateOption(argc, argv, next + 1, arguments)) {
    return arguments;
  } else if (repeated || argc - next > 1 || (next < argc && isMisplacedOption(argv[next]))) {
    arguments.kind = Arguments::Kind::tooMany;
  } else if (next < argc) {
    arguments.date = argv[next];
  }
  if (arguments.kind == Arguments::Kind::screen && !arguments.range &&
      (arguments.picks || arguments.horizonsGiven)) {
    arguments.kind = Arguments::Kind::rangeOptionAlone;
  }
  return arguments;
}

}  // namespace stockscreen
