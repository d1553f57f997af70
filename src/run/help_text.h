// The texts that "--help" (or "-h") and "--version" (or "-V") print instead of a run: the usage
// with the ranking in words, the options and the files, and the version with the licence.
#pragma once

#include <string_view>

namespace stockscreen {

// The text of "--help".
inline constexpr std::string_view kUsage =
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

// The text of "--version": the version, then the copyright and the licence.
inline constexpr std::string_view kVersion =
    "stockscreen " STOCKSCREEN_VERSION
    "\n"
    "Copyright (C) 2026 the stockscreen developers\n"
    "License MIT: <https://opensource.org/license/mit>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

}  // namespace stockscreen
