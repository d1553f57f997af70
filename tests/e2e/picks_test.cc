// A range's days followed to their horizons in trading days (--horizons) against the index, in
// the follow-up file's columns after the follow-up's, on a small exchange computed by hand; the
// messages of the range's options.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "e2e/exchange.h"
#include "e2e/run_binary.h"

namespace stockscreen::testing {
namespace {

// Four trading days in 1998, each screened against 19970301: A and B of group A, C of group B,
// all at 10 on the reference day. The range is the first three days; 19980305 lies past it in
// the quote file, where C has no quote; 19980303's index line has no value.
std::map<std::string, std::string> smallExchange() {
  const std::string list = listLine("A", "Alpha", '1', 'A') + listLine("B", "Beta", '1', 'A') +
                           listLine("C", "Gamma", '1', 'B');
  const std::string previous = kHeader + "AEX,I,19970301,150\n" + quoteLine("A", "19970301", "10") +
                               quoteLine("B", "19970301", "10") + quoteLine("C", "19970301", "10");
  const std::string current =
      kHeader + "AEX,I,19980302,200\n" + quoteLine("A", "19980302", "11") +
      quoteLine("B", "19980302", "9") + quoteLine("C", "19980302", "12") + "AEX,I,19980303\n" +
      quoteLine("A", "19980303", "12") + quoteLine("B", "19980303", "8") +
      quoteLine("C", "19980303", "13") + "AEX,I,19980304,210\n" + quoteLine("A", "19980304", "10") +
      quoteLine("B", "19980304", "12.50") + quoteLine("C", "19980304", "15") +
      "AEX,I,19980305,220.5\n" + quoteLine("A", "19980305", "13.2") +
      quoteLine("B", "19980305", "9.9");
  return {{"AANDELEN.LST", list}, {"1997.PRN", previous}, {"1998.PRN", current}};
}

const std::vector<std::string> kRange = {"--horizons", "1,3", "--from", "19980302", "19980304"};
const std::string kFollowupFile = "19980302-19980304.csv";

// The follow-up file's text of kRange on smallExchange(), computed by hand: each change (later /
// earlier - 1) x 100 as a float, each average sum / count as a float, the spread marked minus
// unmarked as a float. 19980302 marks B (-10 against its group's 0): its first horizon is 19980303,
// where the index has no value (A 11 -> 12: 9.090909, B 9 -> 8: -11.111111, C 12 -> 13: 8.333333),
// its second 19980305 past the range (A 11 -> 13.2: 20, B 9 -> 9.9: 10, C without a quote; the
// index 200 -> 220.5: 10.25). 19980303 is followed one day on to 19980304 (A -16.666666, B 8
// -> 12.50: 56.25, C 13 -> 15: 15.384615), three past the quote files; so is 19980304, one day on
// to 19980305 (A 10 -> 13.2: 32, marked there as it did worse than its group's 12.5; B 12.5 -> 9.9:
// -20.8; the index 210 -> 220.5: 5). The follow-up to the last day covers 2, 1 and 0 trading days,
// the index 200 -> 210 (5) from 19980302 only.
const std::string kFollowupText =
    "target_date,reference_trading_day,ranked,marked,marked_change_percent,"
    "unmarked_change_percent,followup_date,marked_followed,marked_followup_percent,"
    "unmarked_followed,unmarked_followup_percent,followup_trading_days,index_followup_percent,"
    "d1_marked_followed,d1_marked_percent,d1_unmarked_followed,d1_unmarked_percent,"
    "d1_index_percent,d1_spread_percent,d3_marked_followed,d3_marked_percent,"
    "d3_unmarked_followed,d3_unmarked_percent,d3_index_percent,d3_spread_percent\r\n"
    "19980302,19970301,3,1,-10,15,19980304,1,38.88889,2,7.9545455,2,5,"
    "1,-11.111111,2,8.712121,,-19.82323,1,10,1,20,10.25,-10\r\n"
    "19980303,19970301,3,1,-20,25,19980304,1,56.25,2,-0.64102554,1,,"
    "1,56.25,2,-0.64102554,,56.891026,,,,,,\r\n"
    "19980304,19970301,3,1,0,37.5,19980304,1,0,2,0,0,,1,32,1,-20.8,5,52.8,,,,,,\r\n";
class PicksTest : public RunTest {
 protected:
  void writeExchange() {
    for (const auto& [name, bytes] : smallExchange()) write(name, bytes);
  }
};

// The range's console ends with the follow-up file's line.
TEST_F(PicksTest, TheHorizonsOfASmallExchange) {
  writeExchange();
  const std::string out = run(kRange).out;
  const std::string tail = console("File " + kFollowupFile + " is being created\n");
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  EXPECT_EQ(read(kFollowupFile), kFollowupText);
}

// Each wrong use of the range's options has its message, and the run touches no file.
TEST_F(PicksTest, EachWrongUseOfTheOptionsHasItsMessage) {
  writeExchange();
  const std::map<std::string, std::string> before = files();
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--horizons"}, "Error: --horizons needs trading days such as 5,20,60\n"},
      {{"--horizons", "0", "--from", "19980302"},
       "Error: --horizons 0: a horizon is a number of trading days from 1 to 1000\n"},
      {{"--horizons", "5,x", "--from", "19980302"},
       "Error: --horizons 5,x: a horizon is a number of trading days from 1 to 1000\n"},
      {{"--horizons", "5,5", "--from", "19980302"},
       "Error: --horizons 5,5: each horizon must be longer than the one before\n"},
      {{"--horizons", "1,2,3,4,5,6,7,8,9", "--from", "19980302"},
       "Error: --horizons 1,2,3,4,5,6,7,8,9: at most 8 horizons\n"},
      {{"--picks"}, "Error: --picks and --horizons are options of a range, with --from\n"},
      {{"--picks", "19980302"},
       "Error: --picks and --horizons are options of a range, with --from\n"},
      {{"--horizons", "5", "19980302"},
       "Error: --picks and --horizons are options of a range, with --from\n"},
      {{"--picks", "--picks", "--from", "19980302"},
       "Error: only YYYYMMDD can be used as an argument\n"},
  };
  for (const auto& c : cases) {
    RunResult result = run(c.args);
    EXPECT_EQ(result.out, console(c.message)) << c.args[0];
    EXPECT_TRUE(files() == before) << c.args[0];
  }
}

}  // namespace
}  // namespace stockscreen::testing
