// The command line's table: the three options first, in any order and each at most once, then
// at most one date, or "--from" and one or two dates of exactly eight digits; "--help" and
// "--version" (and "-h", "-V") only alone; no other "--" text.
#include "run/arguments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace stockscreen {
namespace {

using Kind = Arguments::Kind;

Arguments readFrom(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"stockscreen"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return readArguments(static_cast<int>(argv.size()), argv.data());
}

TEST(ArgumentsTest, ReadsTheOptionsBeforeAtMostOneDate) {
  const struct {
    std::vector<std::string> args;
    Kind kind;
    bool csv, chart;
    const char* date;  // nullptr: none
  } cases[] = {
      {{}, Kind::screen, false, false, nullptr},
      {{"19980325"}, Kind::screen, false, false, "19980325"},
      {{"--csv"}, Kind::screen, true, false, nullptr},
      {{"--chart"}, Kind::screen, false, true, nullptr},
      {{"--csv", "19980325"}, Kind::screen, true, false, "19980325"},
      {{"--chart", "--csv"}, Kind::screen, true, true, nullptr},
      {{"--csv", "--chart", "19980325"}, Kind::screen, true, true, "19980325"},
      {{"--chart", "--csv", "19980325"}, Kind::screen, true, true, "19980325"},
      // What follows the options is a date unless it looks like an option.
      {{"-csv"}, Kind::screen, false, false, "-csv"},
      {{"--csv", "-19980325"}, Kind::screen, true, false, "-19980325"},
      {{"-H"}, Kind::screen, false, false, "-H"},
      {{"--help"}, Kind::help, false, false, nullptr},
      {{"-h"}, Kind::help, false, false, nullptr},
      {{"--version"}, Kind::version, false, false, nullptr},
      {{"-V"}, Kind::version, false, false, nullptr},
      // An argument that starts with "--" but is no option, or help and version beside another.
      {{"--csv", "--help"}, Kind::tooMany, true, false, nullptr},
      {{"--CSV"}, Kind::tooMany, false, false, nullptr},
      {{"--csv "}, Kind::tooMany, false, false, nullptr},
      {{"--"}, Kind::tooMany, false, false, nullptr},
      {{"--chart", "-V"}, Kind::tooMany, false, true, nullptr},
      {{"-h", "19980325"}, Kind::tooMany, false, false, nullptr},
      // Twice, after the date, or a second date: the argument error.
      {{"--csv", "--csv"}, Kind::tooMany, true, false, nullptr},
      {{"--chart", "--csv", "--chart"}, Kind::tooMany, true, true, nullptr},
      {{"--csv", "--csv", "19980325"}, Kind::tooMany, true, false, nullptr},
      {{"19980325", "--csv"}, Kind::optionAfterDate, false, false, nullptr},
      {{"--csv", "19980325", "--chart"}, Kind::optionAfterDate, true, false, nullptr},
      {{"19980325", "19980326"}, Kind::tooMany, false, false, nullptr},
      {{"--help", "--csv"}, Kind::tooMany, false, false, nullptr},
      {{"--csv", "--version", "19980325"}, Kind::tooMany, true, false, nullptr},
  };
  for (const auto& c : cases) {
    std::string args;
    for (const std::string& arg : c.args) args += "[" + arg + "]";
    Arguments read = readFrom(c.args);
    EXPECT_EQ(read.kind, c.kind) << args;
    if (read.kind != Kind::screen) continue;
    EXPECT_EQ(read.csv, c.csv) << args;
    EXPECT_EQ(read.chart, c.chart) << args;
    EXPECT_EQ(read.date == nullptr ? "<none>" : std::string(read.date),
              c.date == nullptr ? "<none>" : std::string(c.date))
        << args;
  }
}

// After "--from" stand one or two dates of exactly eight digits, the first and the last day of a
// range, whatever their order (the range's own check); none, a third, or one of another length or
// with a byte that is no digit is no range. The first such date is the one named. The options
// before "--from" are read as before a date.
TEST(ArgumentsTest, ReadsARangeOfOneOrTwoDatesOfEightDigits) {
  const struct {
    std::vector<std::string> args;
    Kind kind;
    const char* from;  // with Kind::badRangeDate the date named; nullptr: none
    const char* to;
  } cases[] = {
      {{"--from", "19980325"}, Kind::screen, "19980325", nullptr},
      {{"--from", "19980301", "19980325"}, Kind::screen, "19980301", "19980325"},
      {{"--from", "19980325", "19980325"}, Kind::screen, "19980325", "19980325"},
      {{"--from", "19980325", "19970101"}, Kind::screen, "19980325", "19970101"},
      {{"--from", "00000000", "99999999"}, Kind::screen, "00000000", "99999999"},
      {{"--chart", "--from", "19980301"}, Kind::screen, "19980301", nullptr},
      {{"--csv", "--chart", "--from", "19980301", "19980325"},
       Kind::screen,
       "19980301",
       "19980325"},
      {{"--from"}, Kind::noRangeDate, nullptr, nullptr},
      {{"--chart", "--from"}, Kind::noRangeDate, nullptr, nullptr},
      // Nine digits, seven, none, and eight bytes that are not all digits.
      {{"--from", "199803251"}, Kind::badRangeDate, "199803251", nullptr},
      {{"--from", "199803011", "19980325"}, Kind::badRangeDate, "199803011", nullptr},
      {{"--from", "19980301", "199803251"}, Kind::badRangeDate, "199803251", nullptr},
      {{"--from", "1998030", "19980325"}, Kind::badRangeDate, "1998030", nullptr},
      {{"--from", ""}, Kind::badRangeDate, "", nullptr},
      {{"--from", "1998032/"}, Kind::badRangeDate, "1998032/", nullptr},
      {{"--from", "19980301", ":9980325"}, Kind::badRangeDate, ":9980325", nullptr},
      {{"--from", "+1998030"}, Kind::badRangeDate, "+1998030", nullptr},
      {{"--from", " 1998030"}, Kind::badRangeDate, " 1998030", nullptr},
      {{"--from", "199803251", "1998030"}, Kind::badRangeDate, "199803251", nullptr},
      {{"--csv", "--from", "--chart"}, Kind::badRangeDate, "--chart", nullptr},
      // A third date, or an option given twice before "--from".
      {{"--from", "19980301", "19980325", "19980326"}, Kind::tooMany, nullptr, nullptr},
      {{"--csv", "--csv", "--from", "19980301"}, Kind::tooMany, nullptr, nullptr},
  };
  auto text = [](const char* date) { return date == nullptr ? "<none>" : std::string(date); };
  for (const auto& c : cases) {
    std::string args;
    for (const std::string& arg : c.args) args += "[" + arg + "]";
    Arguments read = readFrom(c.args);
    EXPECT_EQ(read.kind, c.kind) << args;
    if (read.kind == Kind::tooMany) continue;
    auto options = std::find(c.args.begin(), c.args.end(), "--from");
    EXPECT_TRUE(read.range) << args;
    EXPECT_EQ(read.csv, std::find(c.args.begin(), options, "--csv") != options) << args;
    EXPECT_EQ(read.chart, std::find(c.args.begin(), options, "--chart") != options) << args;
    EXPECT_EQ(text(read.date), "<none>") << args;
    if (read.kind == Kind::badRangeDate) {
      EXPECT_EQ(text(read.badDate), text(c.from)) << args;
    } else {
      EXPECT_EQ(text(read.from), text(c.from)) << args;
      EXPECT_EQ(text(read.to), text(c.to)) << args;
    }
  }
}

// "--quiet" stands with the other options; an option after the date, or after the first date of
// "--from", is named, whatever follows it; one in the place of a date, or twice before it, is
// not.
TEST(ArgumentsTest, ReadsQuietAmongTheOptionsAndNamesAnOptionAfterTheDate) {
  const struct {
    std::vector<std::string> args;
    Kind kind;
    bool quiet;
    const char* lateOption;  // nullptr: none
  } cases[] = {
      {{"--quiet"}, Kind::screen, true, nullptr},
      {{"--quiet", "19980325"}, Kind::screen, true, nullptr},
      {{"--csv", "--quiet", "--chart", "19980325"}, Kind::screen, true, nullptr},
      {{"--quiet", "--from", "19980301", "19980325"}, Kind::screen, true, nullptr},
      {{"--csv", "19980325"}, Kind::screen, false, nullptr},
      {{"19980325", "--quiet"}, Kind::optionAfterDate, false, "--quiet"},
      {{"19980325", "--chart", "19980326"}, Kind::optionAfterDate, false, "--chart"},
      {{"19980325", "19980326", "--csv"}, Kind::optionAfterDate, false, "--csv"},
      {{"--quiet", "19980325", "--hlp", "--csv"}, Kind::optionAfterDate, true, "--csv"},
      {{"--from", "19980301", "--quiet"}, Kind::optionAfterDate, false, "--quiet"},
      {{"--from", "19980301", "19980325", "--csv"}, Kind::optionAfterDate, false, "--csv"},
      {{"--from", "19980301", "1998", "--chart"}, Kind::optionAfterDate, false, "--chart"},
      // Not after a date: in its place, twice, or beside an argument that is no date.
      {{"--from", "--quiet"}, Kind::badRangeDate, false, nullptr},
      {{"--quiet", "--quiet"}, Kind::tooMany, true, nullptr},
      {{"--quiet", "--quiet", "19980325", "--csv"}, Kind::tooMany, true, nullptr},
      {{"--hlp", "--csv"}, Kind::tooMany, false, nullptr},
      {{"19980325", "--hlp"}, Kind::tooMany, false, nullptr},
      {{"19980325", "--from", "19980301"}, Kind::tooMany, false, nullptr},
  };
  for (const auto& c : cases) {
    std::string args;
    for (const std::string& arg : c.args) args += "[" + arg + "]";
    Arguments read = readFrom(c.args);
    EXPECT_EQ(read.kind, c.kind) << args;
    if (read.kind != Kind::tooMany) {
      EXPECT_EQ(read.quiet, c.quiet) << args;
    }
    EXPECT_EQ(read.lateOption == nullptr ? "<none>" : std::string(read.lateOption),
              c.lateOption == nullptr ? "<none>" : std::string(c.lateOption))
        << args;
  }
}

// "--picks" and "--horizons LIST" stand with the other options before "--from", each at most
// once; a list is whole numbers of trading days from 1 to 1000 that increase, at most eight,
// separated by single commas; without "--from" either is an error of its own.
TEST(ArgumentsTest, ReadsThePicksAndTheHorizonsOfARange) {
  const struct {
    std::vector<std::string> args;
    Kind kind;
    bool picks;
    std::vector<unsigned> horizons;  // read, or with badHorizons none
    HorizonsProblem problem;
  } cases[] = {
      {{"--from", "19980301"}, Kind::screen, false, {5, 20, 60}, HorizonsProblem::none},
      {{"--picks", "--from", "19980301"}, Kind::screen, true, {5, 20, 60}, HorizonsProblem::none},
      {{"--horizons", "1,5,20", "--csv", "--picks", "--from", "19980301"},
       Kind::screen,
       true,
       {1, 5, 20},
       HorizonsProblem::none},
      {{"--csv", "--horizons", "7", "--from", "19980301", "19980302"},
       Kind::screen,
       false,
       {7},
       HorizonsProblem::none},
      {{"--horizons", "1,2,3,4,5,6,7,1000", "--from", "19980301"},
       Kind::screen,
       false,
       {1, 2, 3, 4, 5, 6, 7, 1000},
       HorizonsProblem::none},
      {{"--horizons"}, Kind::noHorizons, false, {}, HorizonsProblem::none},
      {{"--horizons", "0", "--from", "19980301"},
       Kind::badHorizons,
       false,
       {},
       HorizonsProblem::notANumber},
      {{"--horizons", "1001", "--from", "19980301"},
       Kind::badHorizons,
       false,
       {},
       HorizonsProblem::notANumber},
      {{"--horizons", "", "--from", "19980301"},
       Kind::badHorizons,
       false,
       {},
       HorizonsProblem::notANumber},
      {{"--horizons", "1,,5", "--from", "19980301"},
       Kind::badHorizons,
       false,
       {},
       HorizonsProblem::notANumber},
      {{"--horizons", "5,", "--from", "19980301"},
       Kind::badHorizons,
       false,
       {},
       HorizonsProblem::notANumber},
      {{"--horizons", "+5", "--from", "19980301"},
       Kind::badHorizons,
       false,
       {},
       HorizonsProblem::notANumber},
      {{"--horizons", "5 ,20", "--from", "19980301"},
       Kind::badHorizons,
       false,
       {},
       HorizonsProblem::notANumber},
      {{"--horizons", "--from", "19980301"},
       Kind::badHorizons,
       false,
       {},
       HorizonsProblem::notANumber},
      {{"--horizons", "5,5", "--from", "19980301"},
       Kind::badHorizons,
       false,
       {},
       HorizonsProblem::notIncreasing},
      {{"--horizons", "20,5", "--from", "19980301"},
       Kind::badHorizons,
       false,
       {},
       HorizonsProblem::notIncreasing},
      {{"--horizons", "1,2,3,4,5,6,7,8,9", "--from", "19980301"},
       Kind::badHorizons,
       false,
       {},
       HorizonsProblem::tooMany},
      {{"--picks"}, Kind::rangeOptionAlone, true, {}, HorizonsProblem::none},
      {{"--horizons", "5", "19980301"}, Kind::rangeOptionAlone, false, {}, HorizonsProblem::none},
      {{"--picks", "--picks", "--from", "19980301"},
       Kind::tooMany,
       true,
       {},
       HorizonsProblem::none},
      {{"--horizons", "5", "--horizons", "6", "--from", "19980301"},
       Kind::tooMany,
       false,
       {},
       HorizonsProblem::none},
      {{"--from", "19980301", "--picks"}, Kind::optionAfterDate, false, {}, HorizonsProblem::none},
  };
  for (const auto& c : cases) {
    std::string args;
    for (const std::string& arg : c.args) args += "[" + arg + "]";
    Arguments read = readFrom(c.args);
    EXPECT_EQ(read.kind, c.kind) << args;
    EXPECT_EQ(read.horizonsProblem, c.problem) << args;
    if (read.kind == Kind::badHorizons) {
      EXPECT_EQ(std::string(read.horizonsText), c.args[1]) << args;
    }
    if (read.kind != Kind::screen) continue;
    EXPECT_EQ(read.picks, c.picks) << args;
    std::vector<unsigned> horizons(
        read.horizons.days.begin(),
        read.horizons.days.begin() + static_cast<std::ptrdiff_t>(read.horizons.count));
    EXPECT_EQ(horizons, c.horizons) << args;
  }
}

}  // namespace
}  // namespace stockscreen
