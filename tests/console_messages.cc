/*
 * Checks captured console text against the line formats and fixed texts, and works out the summary
 * a range should print. A whole console is cut into lines, and each line is tried against the
 * formats by a recursive matcher that uses up format and text together from the left. The number
 * fields go to helpers that measure the digits and call the matcher again for the rest. The
 * summary functions do not use the matcher: one builds the expected summary from single-day
 * consoles, the other cuts a range's console in two. No function keeps state between calls.
 */
#include "console_messages.h"

#include <cstddef>
#include <string>
#include <vector>

namespace stockscreen::testing {

// Kept with LF line ends and compared as a whole, so a console that shows only part of this text
// does not pass as the usage.
const std::string_view kUsageText =
    "Usage: stockscreen [--csv] [--chart] [--quiet] [YYYYMMDD]\n"
    "       stockscreen [--csv] [--chart] [--quiet] [--picks] [--horizons LIST]\n"
    "                   --from FROM [TO]\n"
    "       stockscreen --help | -h | --version | -V\n"
    "\n"
    "Compares every listed stock's price on the target date YYYYMMDD with its price\n"
    "on a reference trading day about a year earlier and writes every stock that\n"
    "has both prices to the report file, ranked: by ranking class, then the stocks\n"
    "that did worse than their group first, then by increasing change. Without a\n"
    "date the target date is the last trading day in the quote file of the clock's\n"
    "year.\n"
    "\n"
    "Options:\n"
    "  --csv         also write YYYYMMDD.csv: every stock's prices, change, group\n"
    "                average, mark and rank or reason, for a spreadsheet\n"
    "  --chart       also write YYYYMMDD.svg: a chart of each group's changes\n"
    "  --quiet       leave out the phase lines and the skipped stocks; every error\n"
    "                and stop, every file replaced or created and a range's\n"
    "                summary stay\n"
    "  --from FROM [TO]  screen every trading day from FROM to TO (eight digits\n"
    "                each; without TO, to the last trading day) as each alone, then\n"
    "                write FIRST-LAST.csv: per day the average change of its marked\n"
    "                and other ranked stocks, and how they did up to the last day\n"
    "                and at each horizon, beside the index; with --chart also\n"
    "                FIRST-LAST.svg; then print the range, its trading days, the\n"
    "                reports written and each day without a report with the line\n"
    "                that stopped it\n"
    "  --horizons LIST  with --from: the trading days after each day that it is\n"
    "                followed to, increasing, at most 8, such as 1,5,20 (5,20,60\n"
    "                without it)\n"
    "  --picks       with --from: also write FIRST-LAST-picks.csv, every ranked\n"
    "                stock of every day and how it did at each horizon\n"
    "  -h, --help    print this text (only as the sole argument)\n"
    "  -V, --version print the version and the licence (only as the sole argument)\n"
    "--csv, --chart, --quiet, --picks and --horizons come before the date or --from,\n"
    "in any order, each at most once.\n"
    "\n"
    "Files, all in the current directory:\n"
    "  YYYY.PRN      quote files of the target year and of the year before (read)\n"
    "  AANDELEN.LST  the stock list (read)\n"
    "  YYYYMMDD      the report of the target date (written; replaces an older one)\n"
    "  YYYYMMDD.csv  with --csv (written; replaces an older one)\n"
    "  YYYYMMDD.svg  with --chart (written; replaces an older one)\n"
    "  FIRST-LAST.csv  with --from (written; replaces an older one)\n"
    "  FIRST-LAST.svg  with --from and --chart (written; replaces an older one)\n"
    "  FIRST-LAST-picks.csv  with --picks (written; replaces an older one)\n"
    "\n"
    "Messages go to standard output, lines ending in CR LF; the exit status is\n"
    "always 0. A run wrote its report when it printed \"File YYYYMMDD is being\n"
    "created\" and no line starting with \"Error\" or \"*** New:\"; \"*** Skipped:\"\n"
    "names a stock left out of it. Every message and what to do about it: the\n"
    "manual page, man stockscreen (stockscreen.txt in the Windows package).\n";

// STOCKSCREEN_VERSION has to be a string literal, because it is joined with its neighbours at
// compile time.
const std::string_view kVersionText =
    "stockscreen " STOCKSCREEN_VERSION
    "\n"
    "Copyright (C) 2026 the stockscreen developers\n"
    "License MIT: <https://opensource.org/license/mit>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

namespace {

// A plain range check works for any char value, while std::isdigit is undefined for negative ones.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The number of decimal digits at the start of `text`, or 0 when they are not a number as
// "%u" prints it (no leading zero but in "0").
std::size_t numberLength(std::string_view text) {
  std::size_t digits = 0;
  while (digits < text.size() && isDigit(text[digits])) ++digits;
  // "0" gives 1 and "120" gives 3, but "007" gives 0, which the callers take as no match.
  return digits > 1 && text[0] == '0' ? 0 : digits;
}

// Declared ahead because the number helpers and this function call each other.
bool matches(std::string_view format, std::string_view text);

// "%8u": spaces up to 8 columns, then the number.
bool matchesRightAligned(std::string_view rest, std::string_view text) {
  std::size_t spaces = text.find_first_not_of(' ');
  // Empty text or nothing but spaces holds no number.
  if (spaces == std::string_view::npos) return false;
  std::size_t digits = numberLength(text.substr(spaces));
  // The padding must be exact: "1231" needs four spaces before it, and a number of eight or more
  // digits needs none.
  if (digits == 0 || spaces != (digits < 8 ? 8 - digits : 0)) return false;
  return matches(rest, text.substr(spaces + digits));
}

// "%04u" and "%08u": at least `width` digits, zeros in front of a shorter number.
bool matchesZeroPadded(std::size_t width, std::string_view rest, std::string_view text) {
  std::size_t digits = 0;
  while (digits < text.size() && isDigit(text[digits])) ++digits;
  // For width 4, "0005" and "12345" pass; "005" is too short, and "00005" has a zero that padding
  // would not have added.
  if (digits < width || (digits > width && text[0] == '0')) return false;
  return matches(rest, text.substr(digits));
}

// True when all of `text` reads as `format`.
bool matches(std::string_view format, std::string_view text) {
  // A used-up format must leave no text over, so a match covers the whole line and not just its
  // start.
  if (format.empty()) return text.empty();
  if (format.substr(0, 2) == "%s") {
    // Tries each length from empty upwards, since the text itself may contain what follows in the
    // format. With "%s!" and "A!B!", length 1 leaves "!B!" and fails, then length 3 leaves "!" and
    // matches.
    for (std::size_t length = 0; length <= text.size(); ++length) {
      if (matches(format.substr(2), text.substr(length))) return true;
    }
    return false;
  }
  if (format.substr(0, 2) == "%u") {
    std::size_t digits = numberLength(text);
    return digits > 0 && matches(format.substr(2), text.substr(digits));
  }
  if (format.substr(0, 3) == "%8u") return matchesRightAligned(format.substr(3), text);
  if (format.substr(0, 4) == "%04u") return matchesZeroPadded(4, format.substr(4), text);
  if (format.substr(0, 4) == "%08u") return matchesZeroPadded(8, format.substr(4), text);
  // Any other character stands for itself and uses up one character on both sides.
  return !text.empty() && format[0] == text[0] && matches(format.substr(1), text.substr(1));
}

}  // namespace

std::string rangeSummaryOf(const std::string& from, const std::string& to,
                           const std::vector<std::pair<std::string, std::string>>& days) {
  std::string stopped;
  unsigned reports = 0;
  for (const auto& [day, out] : days) {
    // The space after the day keeps the line of a file such as DAY.csv from counting as the
    // report's.
    const std::string created = "File " + day + " is being created\r\n";
    std::size_t at = out.find(created);
    bool startsLine = at != std::string::npos && (at == 0 || out[at - 1] == '\n');
    // The search starts at the created line, so only a write error after it cancels the report.
    // The line end in the pattern keeps an error about DAY.csv from matching.
    if (startsLine &&
        out.find("Error: cannot write file " + day + "\r\n", at) == std::string::npos) {
      ++reports;
      continue;
    }
    // Steps from line start to line start and stops at the first line that tells why the day has
    // no report. A day without such a line adds nothing to `stopped` but still counts as a trading
    // day.
    for (std::size_t line = 0; line < out.size(); line = out.find('\n', line) + 1) {
      std::string_view text = std::string_view(out).substr(line);
      if (text.starts_with("Error") || text.starts_with("*** New:")) {
        stopped +=
            "No report for " + day + ": " + std::string(text.substr(0, text.find("\r\n"))) + "\r\n";
        break;
      }
      // Without this break, a last line with no newline would make find() return npos, and npos +
      // 1 wraps to 0, starting the scan over without end.
      if (out.find('\n', line) == std::string::npos) break;
    }
  }
  return "Range " + from + " to " + to + ": trading days " + std::to_string(days.size()) +
         ", reports written " + std::to_string(reports) + "\r\n" + stopped;
}

std::pair<std::string, std::string> splitRangeSummary(const std::string& out) {
  // Searching from the back finds the last such line, even if an earlier line starts the same way.
  std::size_t at = out.rfind("\nRange ");
  if (at != std::string::npos) {
    // Leaves the newline with the first part, so the two parts joined give `out` again.
    ++at;
  } else if (out.starts_with("Range ")) {
    at = 0;
  } else {
    return {out, ""};
  }
  return {out.substr(0, at), out.substr(at)};
}

bool isConsoleLine(std::string_view line) {
  for (std::string_view format : kConsoleLines) {
    if (matches(format, line)) return true;
  }
  return false;
}

bool isKnownConsole(std::string_view out) {
  // These views point into the caller's buffer; remove_prefix() below moves only the view `out`,
  // so they stay valid.
  std::vector<std::string_view> lines;
  std::string text;  // the lines with LF line ends
  while (!out.empty()) {
    std::size_t end = out.find("\r\n");
    // Text after the last CR LF is an unfinished line and fails the whole console.
    if (end == std::string_view::npos) return false;
    lines.push_back(out.substr(0, end));
    text.append(lines.back()).push_back('\n');
    out.remove_prefix(end + 2);
  }
  if (text == kUsageText || text == kVersionText) return true;
  for (std::string_view line : lines) {
    if (!isConsoleLine(line)) return false;
  }
  // An empty console gets here too, with no line to reject.
  return true;
}

}  // namespace stockscreen::testing
