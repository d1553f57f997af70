#include "report/picks_file.h"

#include <gtest/gtest.h>

#include <string>

namespace stockscreen {
namespace {

// A pick's row: its texts as the CSV file's cells (a formula guard, quotes around a comma, a
// quote or a blank at an end, no line end), its numbers as shortest decimals, and each horizon
// past the quote files or without a price empty.
TEST(PicksFile, PutsEachTextOfAPickInACellAsTheCsvFileDoes) {
  Pick pick;
  pick.date = 19980302;
  pick.code = "=A1";
  pick.name = "Alpha, \"the\" first\r\n";
  pick.rankClass = '+';
  pick.groupLetter = 0;
  pick.mark = 'J';
  pick.change = -12.5f;
  pick.horizonCount = 3;
  pick.horizons[0] = {19980303, "@SUM(1)", std::nullopt};
  pick.horizons[1] = {19980304, "", std::nullopt};
  pick.horizons[2] = {0, "", std::nullopt};
  std::string row;
  appendPickRow(row, pick);
  EXPECT_EQ(row,
            "19980302,'=A1,\"Alpha, \"\"the\"\" first\",'+,,J,-12.5,,19980303,'@SUM(1),,"
            "19980304,,,,,\r\n");
  pick.code = "-5";
  pick.name = " Beta";
  pick.groupAverage = 0.1f;
  pick.horizons[0] = {19980303, "-0.5", 3.3333333f};
  pick.horizonCount = 1;
  row.clear();
  appendPickRow(row, pick);
  EXPECT_EQ(row, "19980302,-5,\" Beta\",'+,,J,-12.5,0.1,19980303,-0.5,3.3333333\r\n");
}

// The picks file is named after the same days as the follow-up file.
TEST(PicksFile, IsNamedAfterTheFollowupFile) {
  std::string name;
  picksFileName("19980302-19980304.csv", name);
  EXPECT_EQ(name, "19980302-19980304-picks.csv");
}

}  // namespace
}  // namespace stockscreen
