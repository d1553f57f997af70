// The dates of a run and of a range and the file names they give: the argument's whole-number
// conversion, the year in 16 bits, "%04u.PRN", "%08u", the reference date's formula, and the
// follow-up file's name, its recognition and a range's days.
#include "run/trading_dates.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace stockscreen {
namespace {

using Dates = std::vector<std::uint32_t>;

std::string textOf(const Dates& dates) {
  std::string text;
  for (std::uint32_t date : dates) text += std::to_string(date) + " ";
  return text;
}

TEST(TradingDatesTest, TakesTheArgumentsWholeNumberWrappingIn32Bits) {
  const struct {
    const char* argument;
    std::uint32_t date;
  } cases[] = {
      {"19980325", 19980325u},
      {"0019980325", 19980325u},
      // White space is tab to CR and space; the bytes just outside that span are none.
      {" \t\n\v\f\r19980325", 19980325u},
      {"\b19980325", 0u},
      {"\01619980325", 0u},  // \016 (SO, the byte after CR): an octal escape has 3 digits
      // One sign; a minus negates in 32 bits.
      {"+19980325", 19980325u},
      {" +19980325", 19980325u},
      {"-1", 4294967295u},
      {"-19980325", 4274986971u},
      {"-4294967295", 1u},
      {"-0", 0u},
      // The digits up to the first other byte.
      {"19980325x", 19980325u},
      {"1998 0325", 1998u},
      {"1998-03-25", 1998u},
      // Wrap-around, also past 64 bits.
      {"4294967295", 4294967295u},
      {"4294967296", 0u},
      {"4294967306", 10u},
      {"42949672960", 0u},
      {"18446744073709551616", 0u},
      {"18446744073709551617", 1u},
      // No digits.
      {"", 0u},
      {"   ", 0u},
      {"abc", 0u},
      {"+", 0u},
      {"-", 0u},
      {"+ 5", 0u},
      {"+-5", 0u},
      {"--5", 0u},
      {"0x1F", 0u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(targetDateOfArgument(c.argument), c.date) << "[" << c.argument << "]";
  }
}

TEST(TradingDatesTest, NamesAQuoteFileAfterItsYearInAtLeastFourDigits) {
  const struct {
    std::uint32_t year;
    const char* name;
  } cases[] = {
      {2026u, "2026.PRN"},   {0u, "0000.PRN"},      {7u, "0007.PRN"},
      {42u, "0042.PRN"},     {999u, "0999.PRN"},    {1000u, "1000.PRN"},
      {10000u, "10000.PRN"}, {65536u, "65536.PRN"}, {4294967295u, "4294967295.PRN"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quoteFileName(c.year), c.name) << c.year;
    EXPECT_EQ(quoteFileWithoutArgument(c.year), c.name) << c.year;
  }
}

// The year is the date's ten-thousands held in 16 bits; the year before it is taken in 32 bits,
// so that of year 0 wraps.
TEST(TradingDatesTest, NamesTheFilesOfATargetDateAfterItsYearIn16Bits) {
  const struct {
    std::uint32_t date;
    std::uint16_t year;
    const char* current;
    const char* previous;
    const char* report;
  } cases[] = {
      {19980325u, 1998, "1998.PRN", "1997.PRN", "19980325"},
      {0u, 0, "0000.PRN", "4294967295.PRN", "00000000"},
      {101u, 0, "0000.PRN", "4294967295.PRN", "00000101"},
      {10101u, 1, "0001.PRN", "0000.PRN", "00010101"},
      {9990101u, 999, "0999.PRN", "0998.PRN", "09990101"},
      {10000101u, 1000, "1000.PRN", "0999.PRN", "10000101"},
      {99991231u, 9999, "9999.PRN", "9998.PRN", "99991231"},
      {100000101u, 10000, "10000.PRN", "9999.PRN", "100000101"},
      {655351231u, 65535, "65535.PRN", "65534.PRN", "655351231"},
      {655360101u, 0, "0000.PRN", "4294967295.PRN", "655360101"},
      {675340325u, 1998, "1998.PRN", "1997.PRN", "675340325"},
      {4294967295u, 36280, "36280.PRN", "36279.PRN", "4294967295"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(targetYearOf(c.date), c.year) << c.date;
    FileNames names = fileNamesFor(c.date);
    EXPECT_EQ(names.currentQuoteFile, c.current) << c.date;
    EXPECT_EQ(names.previousQuoteFile, c.previous) << c.date;
    EXPECT_EQ(names.reportFile, c.report) << c.date;
    EXPECT_EQ(names.csvFile, std::string(c.report) + ".csv") << c.date;
    EXPECT_EQ(names.chartFile, std::string(c.report) + ".svg") << c.date;
    EXPECT_EQ(names.stockList, "AANDELEN.LST") << c.date;
  }
}

// Month and day are the date's two-digit fields as they stand, whatever their value.
TEST(TradingDatesTest, ComputesTheReferenceDateIn32Bits) {
  const struct {
    std::uint32_t target;
    std::uint32_t reference;
  } cases[] = {
      {19980325u, 19970316u},
      {19980300u, 19970301u},
      {19980301u, 19970301u},
      {19980315u, 19970301u},
      {19980316u, 19970316u},
      {19980331u, 19970316u},
      // Days past 31 count further sixteens.
      {19980332u, 19970331u},
      {19980348u, 19970346u},
      {19980399u, 19970391u},
      // Months outside 1 to 12.
      {19980015u, 19970001u},
      {19980016u, 19970016u},
      {19981316u, 19971316u},
      {19989999u, 19979991u},
      // The year before year 1 and year 0, and years beyond four digits or 16 bits.
      {10101u, 101u},
      {315u, 4294957597u},
      {655360316u, 4294957612u},
      {675340325u, 19970316u},
      {100000116u, 99990116u},
      {4294967295u, 362797276u},
  };
  for (const auto& c : cases) EXPECT_EQ(referenceDateOf(c.target), c.reference) << c.target;
}

TEST(TradingDatesTest, NamesTheFollowupFileAfterTheFirstAndLastDay) {
  const struct {
    std::uint32_t first, last;
    const char* before;  // what the string held
    const char* name;
  } cases[] = {
      {19980302u, 19980325u, "", "19980302-19980325.csv"},
      {101u, 1231u, "", "00000101-00001231.csv"},
      {0u, 0u, "", "00000000-00000000.csv"},
      {19980325u, 19980302u, "", "19980325-19980302.csv"},
      {100000101u, 4294967295u, "", "100000101-4294967295.csv"},
      {19980302u, 19980325u, "19970101-19971231.csv", "19980302-19980325.csv"},
      {101u, 1231u, "a name far longer than the one that replaces it.csv", "00000101-00001231.csv"},
  };
  for (const auto& c : cases) {
    std::string name = c.before;
    followupFileName(c.first, c.last, name);
    EXPECT_EQ(name, c.name) << c.first << " " << c.last << " [" << c.before << "]";
  }
}

TEST(TradingDatesTest, NamesTheFollowupFileInPlaceWithRoomForIt) {
  std::string name;
  name.reserve(kFollowupNameBytes);
  const void* held = name.data();
  followupFileName(4294967295u, 4294967295u, name);
  EXPECT_EQ(name, "4294967295-4294967295.csv");
  EXPECT_EQ(static_cast<const void*>(name.data()), held);
}

TEST(TradingDatesTest, KnowsTheFollowupFilesOfARangesDays) {
  const struct {
    std::string_view name;
    std::uint32_t first, last;
    bool within;
  } cases[] = {
      {"19980302-19980325.csv", 19980302u, 19980325u, true},
      {"19980310-19980320.csv", 19980302u, 19980325u, true},
      {"19980310-19980310.csv", 19980302u, 19980325u, true},
      {"19980310-19980310.csv", 19980310u, 19980310u, true},
      {"19971231-19980102.csv", 19971201u, 19980131u, true},
      // The first date after the second.
      {"19980320-19980310.csv", 19980302u, 19980325u, false},
      // A date outside the span.
      {"19980301-19980325.csv", 19980302u, 19980325u, false},
      {"19980302-19980326.csv", 19980302u, 19980325u, false},
      {"19980226-19980401.csv", 19980302u, 19980325u, false},
      {"19980401-19980402.csv", 19980302u, 19980325u, false},
      {"19980201-19980228.csv", 19980302u, 19980325u, false},
      // Dates that are not eight digits.
      {"1998031-19980325.csv", 19980302u, 19980325u, false},
      {"019980310-19980325.csv", 19980302u, 19980325u, false},
      {"19980310-019980325.csv", 19980302u, 19980325u, false},
      {"019980310-1998032.csv", 19980302u, 19980325u, false},
      {"19980310-1998032.csv", 19980302u, 19980325u, false},
      {"1998031x-19980325.csv", 19980302u, 19980325u, false},
      {"19980310-1998032 .csv", 19980302u, 19980325u, false},
      {"+1998031-19980325.csv", 19980302u, 19980325u, false},
      {" 1998031-19980325.csv", 19980302u, 19980325u, false},
      {std::string_view("19980310-1998032\0.csv", 21), 19980302u, 19980325u, false},
      // Other separators and suffixes, and other files of the range.
      {"19980310_19980320.csv", 19980302u, 19980325u, false},
      {"19980310-19980320.CSV", 19980302u, 19980325u, false},
      {"19980310-19980320.svg", 19980302u, 19980325u, false},
      {"19980310-19980320.cs", 19980302u, 19980325u, false},
      {"19980310-19980320csv", 19980302u, 19980325u, false},
      {"19980310-19980320.csvx", 19980302u, 19980325u, false},
      {"19980310-19980320.csv.tmp", 19980302u, 19980325u, false},
      {"19980310-19980320", 19980302u, 19980325u, false},
      {"19980310.csv", 19980302u, 19980325u, false},
      {"", 19980302u, 19980325u, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isFollowupFileWithin(c.name, c.first, c.last), c.within)
        << "[" << c.name << "] " << c.first << " " << c.last;
  }
}

TEST(TradingDatesTest, AddsTheIndexDatesOfTheFilesOwnYear) {
  const struct {
    std::uint32_t year;
    Dates indexDates, before, after;
  } cases[] = {
      // In file order, repeats kept.
      {1998u, {19980105u, 19980102u, 19980105u}, {}, {19980105u, 19980102u, 19980105u}},
      {1998u, {19971231u, 19980102u, 19990104u, 19980105u}, {}, {19980102u, 19980105u}},
      {1998u, {19980101u, 19981231u}, {}, {19980101u, 19981231u}},
      {1998u, {19971231u, 19990101u, 1998u, 199801u}, {}, {}},
      {0u, {101u, 10101u}, {}, {101u}},
      // After the days of the years before, which stay as they were.
      {1998u, {19980102u}, {19971230u, 19980102u}, {19971230u, 19980102u, 19980102u}},
      {1998u, {}, {19971230u}, {19971230u}},
  };
  for (const auto& c : cases) {
    Dates days = c.before;
    addRangeDays(c.year, c.indexDates, days);
    EXPECT_EQ(days, c.after) << c.year << ": " << textOf(c.indexDates) << "after "
                             << textOf(c.before);
  }
}

TEST(TradingDatesTest, OrdersTheDaysOfARangeEachOnce) {
  const struct {
    Dates days, ordered;
  } cases[] = {
      {{}, {}},
      {{19980105u}, {19980105u}},
      {{19980102u, 19980105u}, {19980102u, 19980105u}},
      {{19980105u, 19980102u}, {19980102u, 19980105u}},
      {{19980102u, 19980102u, 19980102u}, {19980102u}},
      {{19980105u, 19980102u, 19980105u, 19971231u, 19980102u}, {19971231u, 19980102u, 19980105u}},
      {{4294967295u, 0u, 4294967295u}, {0u, 4294967295u}},
  };
  for (const auto& c : cases) {
    Dates days = c.days;
    orderRangeDays(days);
    EXPECT_EQ(days, c.ordered) << textOf(c.days);
  }
}

}  // namespace
}  // namespace stockscreen
