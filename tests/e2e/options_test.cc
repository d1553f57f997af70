// "--help" and "--version" (or "-h" and "-V") as the only argument: their exact text, and no
// file read or written. Either of them beside a second argument, and an argument that starts with
// "--" but is no option, is the argument error; any other argument keeps the date reading.
#include <gtest/gtest.h>

#include "console_messages.h"
#include "e2e/exchange.h"
#include "e2e/run_binary.h"

namespace stockscreen::testing {
namespace {

const std::string kUsage = console(std::string(kUsageText));
const std::string kVersion = console(std::string(kVersionText));

class OptionsTest : public RunTest {
 protected:
  // An exchange of the clock's year, which a run without an argument screens.
  void SetUp() override {
    write(previous + ".PRN",
          kHeader + indexLine(previous + "0316") + quoteLine("ABN", previous + "0316", "10.00"));
    write(current + ".PRN",
          kHeader + indexLine(current + "0325") + quoteLine("ABN", current + "0325", "12.00"));
    write("AANDELEN.LST", listLine("ABN", "ABN AMRO", 'A', 'B'));
  }

  const std::string current = std::to_string(clockYear());
  const std::string previous = std::to_string(clockYear() - 1);
};

TEST_F(OptionsTest, HelpAndVersionPrintTheirTextAndTouchNoFile) {
  const struct {
    std::string argument, out;
  } cases[] = {
      {"--help", kUsage},
      {"-h", kUsage},
      {"--version", kVersion},
      {"-V", kVersion},
  };
  auto before = files();
  for (const auto& c : cases) {
    EXPECT_EQ(run({c.argument}).out, c.out) << c.argument;
    EXPECT_EQ(files(), before) << c.argument;
  }
  run({});
  EXPECT_TRUE(exists(current + "0325"));
}

TEST_F(OptionsTest, UnknownOptionsAreTheArgumentErrorAndOtherArgumentsKeepTheDateReading) {
  const std::string dateZero = console("Error: file 4294967295.PRN does not exist\n");
  const std::string tooMany = console("Error: only YYYYMMDD can be used as an argument\n");
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"--hlp"}, tooMany},
      {{"--HELP"}, tooMany},
      {{"--help "}, tooMany},
      {{"--version=2"}, tooMany},
      {{"--"}, tooMany},
      {{"--csv", "--hlp"}, tooMany},
      {{"--chart", "-h"}, tooMany},
      {{"-V", current + "0325"}, tooMany},
      {{"-help"}, dateZero},
      {{" --help"}, dateZero},
      {{"-H"}, dateZero},
      {{"-v"}, dateZero},
      {{"--help", "--version"}, tooMany},
      {{"--help", current + "0325"}, tooMany},
      {{current + "0325", "--version"}, tooMany},
  };
  auto before = files();
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.args).out, c.out) << c.args[0];
    EXPECT_EQ(files(), before) << c.args[0];
  }
}

}  // namespace
}  // namespace stockscreen::testing
