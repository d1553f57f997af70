// The date rules in unsigned 32-bit arithmetic, the year held in 16 bits, and the file names
// formatted as "%04u.PRN" and "%08u".
#include "run/trading_dates.h"

#include <algorithm>
#include <optional>

#include "text/format.h"
#include "text/numbers.h"

namespace stockscreen {

namespace {

// The string is built from the length formatText returns, so no terminating zero is needed.
std::string formatName(const char* format, std::uint32_t number) {
  char text[kFormatBufferBytes];
  return std::string(text, formatText(text, sizeof text, format, number));
}

// The date of eight digits at the start of `text`, or nothing.
std::optional<std::uint32_t> eightDigitDate(std::string_view text) {
  if (text.size() < 8) return std::nullopt;
  std::uint32_t date = 0;
  // Only digits are tested, not the calendar: 20241399 passes. Eight digits give at most 99999999,
  // which fits in 32 bits.
  for (char c : text.substr(0, 8)) {
    if (!isDigit(c)) return std::nullopt;
    date = date * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return date;
}

}  // namespace

std::uint32_t targetDateOfArgument(const char* argument) { return parseWholeNumber(argument); }

std::string quoteFileWithoutArgument(unsigned clockYear) { return quoteFileName(clockYear); }

// 20240315 gives 2024; a quotient above 65535 keeps only its low 16 bits.
std::uint16_t targetYearOf(std::uint32_t targetDate) {
  return static_cast<std::uint16_t>(targetDate / 10000);
}

std::string quoteFileName(std::uint32_t year) { return formatName("%04u.PRN", year); }

FileNames fileNamesFor(std::uint32_t targetDate) {
  std::uint32_t year = targetYearOf(targetDate);
  std::string report = formatName("%08u", targetDate);
  return FileNames{quoteFileName(year), quoteFileName(year - 1u), report,
                   report + ".csv",     report + ".svg",          "AANDELEN.LST"};
}

void followupFileName(std::uint32_t first, std::uint32_t last, std::string& name) {
  // Each date's text is short enough to be held in place.
  name.clear();
  name += formatName("%08u", first);
  name += '-';
  name += formatName("%08u", last);
  name += ".csv";
}

bool isFollowupFileWithin(std::string_view name, std::uint32_t first, std::uint32_t last) {
  // 8 + 1 + 8 + 4 characters make 21. The length is tested first, so that name[8] and the substr()
  // calls here and below stay within the name.
  if (name.size() != 21 || name[8] != '-' || name.substr(17) != ".csv") return false;
  // The second piece still carries ".csv"; eightDigitDate() reads only its first eight characters.
  std::optional<std::uint32_t> from = eightDigitDate(name), to = eightDigitDate(name.substr(9));
  return from && to && first <= *from && *from <= *to && *to <= last;
}

void addRangeDays(std::uint32_t year, const std::vector<std::uint32_t>& indexDates,
                  std::vector<std::uint32_t>& days) {
  for (std::uint32_t date : indexDates) {
    // Dates of another year in this year's file are passed over. Only the year is compared here,
    // not the range's first and last date.
    if (date / 10000 == year) days.push_back(date);
  }
}

void orderRangeDays(std::vector<std::uint32_t>& days) {
  // std::unique drops only equal neighbours, so the sort must come first.
  std::sort(days.begin(), days.end());
  days.erase(std::unique(days.begin(), days.end()), days.end());
}

std::uint32_t referenceDateOf(std::uint32_t targetDate) {
  std::uint32_t year = targetYearOf(targetDate);
  std::uint32_t month = static_cast<std::uint8_t>(targetDate / 100 % 100);
  std::uint32_t day = static_cast<std::uint8_t>(targetDate % 100);
  // day / 16 is 0 up to day 15 and 1 from 16 to 31, so the day becomes 1 or 16: 20240315 gives
  // 20230301, and 20240316 gives 20230316.
  return (year - 1u) * 10000u + month * 100u + (day / 16u) * 15u + 1u;
}

}  // namespace stockscreen
