// The CSV file of a run, named after the report with ".csv": one row for every stock of the
// stock list, first the ranked ones in ranked order, then the others in list order with the
// reason; RFC 4180, CR LF line ends, the bytes of the stock list's texts unchanged.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "eval/horizons.h"
#include "eval/performance.h"
#include "eval/stock_table.h"

namespace stockscreen {

// The header row's fields: first the run's two days, in every row, so that a row says which day
// it is without its file's name.
inline constexpr std::string_view kCsvHeader =
    "target_date,reference_trading_day,rank,code,name,class,group,reference_price,target_price,"
    "change_percent,"
    "group_average_percent,mark,status";

// The whole CSV text of the table's stock rows, each with the target date and the reference
// trading day as YYYYMMDD: the ranked rows in the order of `ranked`, then every other row in
// list order, each with its status (StockRow::status) and its group's average from `groups`.
std::string csvText(const StockTable& table, const std::vector<std::size_t>& ranked,
                    const GroupTable& groups, std::uint32_t targetDate, std::uint32_t referenceDay);

// The shortest decimal that reads back as the same float ("inf", "-inf" and "nan" beyond): a
// change or an average as the CSV file and the follow-up file write it.
std::string shortestDecimal(float value);
// The same appended to `out`, without a string of its own: for files of many such cells.
void appendShortestDecimal(std::string& out, float value);

// Appends a date as "%08u" does, as the range's files write their dates.
void appendEightDigitDate(std::string& out, std::uint32_t date);

// Appends the header line of a range's file, with its CR LF: `header`, then for each of
// `horizons`, N trading days, each of `columns` with "dN_" before it.
void appendHeaderWithHorizons(std::string& out, std::string_view header, const Horizons& horizons,
                              std::span<const char* const> columns);

// Appends a field as a cell: without its line end, behind a formula guard, in quotes with its
// quotes doubled when it holds a comma, a quote, CR or LF, or begins or ends with a blank. The
// CSV file's and the picks file's texts are written so.
void appendCsvField(std::string& out, std::string_view field);

}  // namespace stockscreen
