// A complete run whose marks and ranking hang on rounding each step of the change to a 64-bit
// significand: three stocks whose change, rounded that way, lies exactly on the midpoint between
// two floats, each in a group whose average is one of those two floats.
#include <gtest/gtest.h>

#include "e2e/exchange.h"
#include "e2e/run_binary.h"

namespace stockscreen::testing {
namespace {

const std::string kTarget = "19980325";

using PrecisionTest = ExchangeTest;

TEST_F(PrecisionTest, MarksFollowTheChangeRoundedInExtendedPrecision) {
  // The performance of UPTIE, DOWNTIE and REFTIE with the steps rounded to 64 bits, and what
  // 113-bit or 53-bit steps would store instead (one float further):
  //   UPTIE    77.462278008461 / 62.50            23.9396439   (23.9396458)
  //   DOWNTIE  2375.4536460042 / 2856.25         -16.8331337  (-16.8331318)
  //   REFTIE   252.08 / 136.32525149188           84.9107208   (84.9107132)
  // Each group's other two members fix its average at 23.9396458, -16.8331318 and 84.9107208,
  // so UPTIE and DOWNTIE do worse than their group ("J") and REFTIE equals its own ("N"); with
  // the other floats the marks swap, and each of the three would change places with the stock
  // of its class that is alone in its group.
  writeExchange({
      {"UPTIE", "Tie rounded down", 'A', 'P', "62.50", "77.462278008461"},
      {"UP2", "Group P two", 'A', 'P', "100.00", "123.939648"},  // 23.9396477
      {"UP3", "Group P three", 'A', 'P', "100.00", "123.939648"},
      {"UPALONE", "Alone in Q", 'A', 'Q', "10.00", "11.00"},  // +10
      {"DOWNTIE", "Tie rounded down", 'B', 'R', "2856.25", "2375.4536460042"},
      {"DOWN2", "Group R two", 'B', 'R', "100.00", "83.166868"},  // -16.8331318
      {"DOWN3", "Group R three", 'B', 'R', "100.00", "83.166868"},
      {"DOWNALONE", "Alone in S", 'B', 'S', "10.00", "8.00"},  // -20
      {"REFTIE", "Tie rounded up", 'C', 'T', "136.32525149188", "252.08"},
      {"REF2", "Group T two", 'C', 'T', "100.00", "184.910721"},  // 84.9107208
      {"REF3", "Group T three", 'C', 'T', "100.00", "184.910721"},
      {"REFALONE", "Alone in U", 'C', 'U', "10.00", "15.00"},  // +50
  });
  EXPECT_EQ(run({kTarget}).out, consoleUpToSorting("19970316") + consoleOfReport(kTarget));
  EXPECT_EQ(read(kTarget), console("UPTIE     Tie rounded down         77.4623\n"
                                   "UPALONE   Alone in Q               11.00\n"
                                   "UP2       Group P two             123.9396\n"
                                   "UP3       Group P three           123.9396\n"
                                   "DOWNTIE   Tie rounded down       2375.4536\n"
                                   "DOWNALONE Alone in S                8.00\n"
                                   "DOWN2     Group R two              83.1669\n"
                                   "DOWN3     Group R three            83.1669\n"
                                   "REFALONE  Alone in U               15.00\n"
                                   "REFTIE    Tie rounded up          252.08\n"
                                   "REF2      Group T two             184.9107\n"
                                   "REF3      Group T three           184.9107\n"));
}

// One reference price spelt with 16 digits and with 12 gives one change, 10.0000019, to both
// stocks of group V: both equal their average and keep their order. Were the short spelling
// rounded twice on its way to a double (as the x87 would), its change would be one float lower,
// below the average, and SHORT would be marked and ranked first.
TEST_F(PrecisionTest, OneReferencePriceInTwoSpellingsRanksAlike) {
  writeExchange({
      {"LONG", "Sixteen digits", 'A', 'V', "731673.5100370000", "804840.87150737352"},
      {"SHORT", "Twelve digits", 'A', 'V', "731673.510037", "804840.87150737352"},
  });
  EXPECT_EQ(run({kTarget}).out, consoleUpToSorting("19970316") + consoleOfReport(kTarget));
  EXPECT_EQ(read(kTarget), console("LONG      Sixteen digits       804840.8715\n"
                                   "SHORT     Twelve digits        804840.8715\n"));
}

}  // namespace
}  // namespace stockscreen::testing
