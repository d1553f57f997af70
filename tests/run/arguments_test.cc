// The command line's table: the two options first, in either order and each at most once, then
// at most one date; "--help" and "--version" (and "-h", "-V") only alone; no other "--" text.
#include "run/arguments.h"

#include <gtest/gtest.h>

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
      {{"19980325", "--csv"}, Kind::tooMany, false, false, nullptr},
      {{"--csv", "19980325", "--chart"}, Kind::tooMany, true, false, nullptr},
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

}  // namespace
}  // namespace stockscreen
