// A range of days against the loop of the runs of its days alone, from one input: it is cut
// into the quote files of three years in a row (the middle one with more dates than its index
// keeps, or not), the stock list, the options --csv and --chart, the range's dates (each drawn
// from the quote files' own index dates, or junk) and the machine the range sees (one, two,
// three or every processor; memory limited or not). The loop runs each
// day of the range alone in one private folder, then the range runs in another on the same
// files: its console must be the loop's consoles in turn, then "File FIRST-LAST.csv is being
// created" when a day wrote its report (with --chart then the same of FIRST-LAST.svg), then its
// summary, and its files the loop's beside that follow-up file, which holds a row per such day,
// and the range's chart, whole. A range that stops before its first day must print the one error
// that the slow reading of its files owes, and change nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console_messages.h"
#include "fuzz_support.h"
#include "run/run.h"
#include "slow_reading.h"

namespace {

using stockscreen::fuzz::check;

using Files = std::map<std::string, std::string>;

// A range of more days than this is passed over: the loop runs each of them on its own.
constexpr std::size_t kMostDays = 16;

// The follow-up file's first columns, then those of each horizon N with "dN_" before each.
const char kFollowupHeader[] =
    "target_date,reference_trading_day,ranked,marked,marked_change_percent,"
    "unmarked_change_percent,followup_date,marked_followed,marked_followup_percent,"
    "unmarked_followed,unmarked_followup_percent,followup_trading_days,index_followup_percent";
const char* const kHorizonColumns[] = {"marked_followed",  "marked_percent", "unmarked_followed",
                                       "unmarked_percent", "index_percent",  "spread_percent"};

std::string eightDigits(std::uint32_t date) {
  char text[16];
  std::snprintf(text, sizeof text, "%08u", date);
  return text;
}

std::string quoteFileOf(std::uint32_t year) {
  char name[24];
  std::snprintf(name, sizeof name, "%04u.PRN", year);
  return name;
}

bool isEightDigits(const std::string& text) {
  return text.size() == 8 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Lines of more dates than a quote file's index of trading days keeps, so that the range reads
// that file's index dates from the file itself: quote lines of a stock no list holds, each of
// a date of eight digits before any year the target's files are named after.
std::string datesBeyondTheIndex() {
  std::string lines = "\n";
  for (std::uint32_t date = 10000000; date <= 10001024; ++date) {
    lines += "X,D," + std::to_string(date) + "\n";
  }
  return lines;
}

// What the range owes: its days, or the error that stops it before them.
struct ExpectedRange {
  std::vector<std::uint32_t> days;
  std::string error;               // without its line end
  std::uint32_t from = 0, to = 0;  // as the range's summary names them
};

// The range from `first` to `last` (without one, to the largest index date of the clock year's
// quote file): for each year of the range, the index dates of that year's quote file that lie
// in the range and in that year, each once, in increasing order.
ExpectedRange expectedRange(const Files& inputs, const std::string& first, const std::string* last,
                            unsigned clockYear) {
  ExpectedRange range;
  for (const std::string* date : {&first, last}) {
    if (date != nullptr && !isEightDigits(*date)) {
      range.error = "Error: " + *date + " is not a date YYYYMMDD of eight digits";
      return range;
    }
  }
  const auto from = static_cast<std::uint32_t>(std::stoul(first));
  std::uint32_t to = 0;
  if (last != nullptr) {
    to = static_cast<std::uint32_t>(std::stoul(*last));
    if (from > to) {
      range.error = "Error: the range's first date " + eightDigits(from) +
                    " is after its last date " + eightDigits(to);
      return range;
    }
  } else {
    auto file = inputs.find(quoteFileOf(clockYear));
    if (file == inputs.end()) {
      range.error = "Error: file " + quoteFileOf(clockYear) + " does not exist";
      return range;
    }
    to = stockscreen::testing::slowLargestIndexDate(file->second);
  }
  range.from = from;
  range.to = to;
  for (std::uint32_t year = from / 10000; year <= to / 10000; ++year) {
    auto file = inputs.find(quoteFileOf(year));
    if (file == inputs.end()) {
      range.error = "Error: file " + quoteFileOf(year) + " does not exist";
      range.days.clear();
      return range;
    }
    for (std::uint32_t date : stockscreen::fuzz::indexDatesOf(file->second)) {
      if (date >= from && date <= to && date / 10000 == year) range.days.push_back(date);
    }
  }
  std::sort(range.days.begin(), range.days.end());
  range.days.erase(std::unique(range.days.begin(), range.days.end()), range.days.end());
  if (range.days.empty()) {
    range.error = "Error: no trading day from " + eightDigits(from) + " to " + eightDigits(to);
  }
  return range;
}

// The reference trading day of a day that wrote its report: the first index date, in file
// order, of the year before's quote file that is not before the 1st or the 16th of the day's
// month a year earlier.
std::optional<std::uint32_t> referenceTradingDay(const Files& inputs, std::uint32_t day) {
  const std::uint32_t year = day / 10000, month = day / 100 % 100;
  auto file = inputs.find(quoteFileOf(year - 1));
  if (file == inputs.end()) return std::nullopt;
  return stockscreen::testing::slowIndexDateFrom(
      file->second, (year - 1) * 10000 + month * 100 + (day % 100 / 16) * 15 + 1);
}

std::vector<std::string> split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(separator, start)) != std::string::npos;
       start = end + separator.size()) {
    parts.push_back(text.substr(start, end - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

// The follow-up file: its header, then a row per day that wrote its report, each with that
// day, its reference trading day and the last such day.
void checkFollowup(const std::string& text, const std::vector<std::uint32_t>& reported,
                   const Files& inputs) {
  std::vector<std::string> lines = split(text, "\r\n");
  // The header's columns, then those of the default horizons of 5, 20 and 60 trading days.
  std::string header = kFollowupHeader;
  for (const char* horizon : {"5", "20", "60"}) {
    for (const char* column : kHorizonColumns) header += std::string(",d") + horizon + "_" + column;
  }
  const std::size_t columns = split(header, ",").size();
  check(lines.size() == reported.size() + 2 && lines.front() == header && lines.back().empty(),
        "the follow-up file's rows");
  for (std::size_t k = 0; k < reported.size(); ++k) {
    std::vector<std::string> fields = split(lines[k + 1], ",");
    std::optional<std::uint32_t> reference = referenceTradingDay(inputs, reported[k]);
    check(fields.size() == columns && fields[0] == eightDigits(reported[k]) && reference &&
              fields[1] == eightDigits(*reference) && fields[6] == eightDigits(reported.back()),
          "a row of the follow-up file");
  }
}

// Runs the tool with `args` in `folder` and gives its console.
std::string runIn(const std::string& folder, const std::vector<std::string>& args) {
  check(::chdir(folder.c_str()) == 0, "chdir");
  std::vector<const char*> argv = {"stockscreen"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  const std::string path = stockscreen::fuzz::scratchDirectory() + "/console.out";
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  check(fd >= 0, "console file");
  {
    stockscreen::CrLfWriter console(fd);
    stockscreen::runScreening(static_cast<int>(argv.size()) - 1, argv.data(), console);
    console.flush();
  }
  ::close(fd);
  return stockscreen::fuzz::readWholeFile(path);
}

// The machine a run sees while this is in scope: the first `processors` processors that the
// target's thread may run on (all for 0), which the run's threads inherit, and with
// `memoryLimited` a data limit (one never reached), which puts a range into its mode of a
// run's worth of memory. Where either cannot be set the run sees the machine as it is, which
// changes nothing it owes.
class Machine {
 public:
  Machine(unsigned processors, bool memoryLimited) {
    pinned_ = processors > 0 && ::sched_getaffinity(0, sizeof allowed_, &allowed_) == 0;
    if (pinned_) {
      cpu_set_t some;
      CPU_ZERO(&some);
      for (unsigned cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < processors; ++cpu) {
        if (CPU_ISSET(cpu, &allowed_)) {
          CPU_SET(cpu, &some);
          ++taken;
        }
      }
      pinned_ = ::sched_setaffinity(0, sizeof some, &some) == 0;
    }
    limited_ =
        memoryLimited && ::getrlimit(RLIMIT_DATA, &data_) == 0 && data_.rlim_cur == RLIM_INFINITY;
    if (limited_) {
      rlimit limit = data_;
      limit.rlim_cur = RLIM_INFINITY - 1;
      limited_ = ::setrlimit(RLIMIT_DATA, &limit) == 0;
    }
  }
  ~Machine() {
    if (pinned_) ::sched_setaffinity(0, sizeof allowed_, &allowed_);
    if (limited_) ::setrlimit(RLIMIT_DATA, &data_);
  }
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

 private:
  bool pinned_ = false;
  cpu_set_t allowed_;
  bool limited_ = false;
  rlimit data_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::uint8_t shape = input.ConsumeIntegral<std::uint8_t>();
  const std::uint8_t setting = input.ConsumeIntegral<std::uint8_t>();
  const stockscreen::fuzz::DatePick firstPick = stockscreen::fuzz::consumeDatePick(input);
  const stockscreen::fuzz::DatePick lastPick = stockscreen::fuzz::consumeDatePick(input);

  // With a last date the quote files are those of 1997 to 1999; without, the range ends on the
  // last trading day of the clock year's quote file, the last of the three.
  const bool withLast = (shape & 8) == 0;
  const unsigned year = stockscreen::fuzz::clockYear();
  const unsigned firstYear = withLast ? 1997 : year - 2;
  Files inputs;
  std::vector<std::uint32_t> dates;
  for (unsigned k = 0; k < 3; ++k) {
    std::string bytes = input.ConsumeRandomLengthString(1 << 16);
    if (k == 1 && (setting & 128)) bytes += datesBeyondTheIndex();
    std::vector<std::uint32_t> own = stockscreen::fuzz::indexDatesOf(bytes);
    dates.insert(dates.end(), own.begin(), own.end());
    if ((setting & (1u << k)) == 0) inputs[quoteFileOf(firstYear + k)] = std::move(bytes);
  }
  std::string list = input.ConsumeRandomLengthString(1 << 16);
  if ((setting & 8) == 0) inputs["AANDELEN.LST"] = std::move(list);
  const std::string first = stockscreen::fuzz::pickedDate(firstPick, dates);
  const std::string last = stockscreen::fuzz::pickedDate(lastPick, dates);
  const ExpectedRange expected = expectedRange(inputs, first, withLast ? &last : nullptr, year);
  if (expected.days.size() > kMostDays) return -1;

  // --csv and --chart, either or both, in either order, before --from.
  std::vector<std::string> options;
  if (shape & 1) options.push_back("--csv");
  if (shape & 2) options.push_back("--chart");
  if (shape & 4) std::reverse(options.begin(), options.end());
  std::vector<std::string> rangeArgs = options;
  rangeArgs.push_back("--from");
  rangeArgs.push_back(first);
  if (withLast) rangeArgs.push_back(last);

  const std::string rangeFolder = stockscreen::fuzz::scratchDirectory() + "/range";
  const std::string loopFolder = stockscreen::fuzz::scratchDirectory() + "/loop";
  stockscreen::fuzz::clearDirectory(rangeFolder);
  stockscreen::fuzz::clearDirectory(loopFolder);
  Files before = inputs;
  // Older files of the range's first day: its report, its CSV file and its chart.
  if ((shape & 16) && !expected.days.empty()) {
    const std::string day = eightDigits(expected.days.front());
    for (const char* end : {"", ".csv", ".svg"}) before[day + end] = "an older file\n";
  }
  for (const auto& [name, bytes] : before) {
    stockscreen::fuzz::writeWholeFile(rangeFolder + "/" + name, bytes);
    stockscreen::fuzz::writeWholeFile(loopFolder + "/" + name, bytes);
  }

  if (expected.days.empty()) {
    Machine machine((setting >> 4) & 3, (setting & 64) != 0);
    check(runIn(rangeFolder, rangeArgs) == expected.error + "\r\n", "the range's error differs");
    check(stockscreen::fuzz::filesOf(rangeFolder) == before, "a range that stopped left files");
    return 0;
  }

  // The loop, on the whole machine: each day alone, and the days that wrote their reports.
  std::string loopConsole;
  std::vector<std::uint32_t> reported;
  std::vector<std::pair<std::string, std::string>> dayConsoles;
  for (std::uint32_t day : expected.days) {
    const std::string dayText = std::to_string(day);
    std::vector<std::string> args = options;
    args.push_back(dayText);
    const std::string console = runIn(loopFolder, args);
    dayConsoles.emplace_back(eightDigits(day), console);
    if (console.find("\r\nFile " + dayText + " is being created\r\n") != std::string::npos &&
        console.find("Error: cannot write file " + dayText + "\r\n") == std::string::npos) {
      reported.push_back(day);
    }
    loopConsole += console;
  }
  std::string followupName, chartName;
  const bool chart = (shape & 2) != 0;
  if (!reported.empty()) {
    followupName = eightDigits(reported.front()) + "-" + eightDigits(reported.back()) + ".csv";
    loopConsole += "File " + followupName + " is being created\r\n";
    chartName = followupName.substr(0, followupName.size() - 4) + ".svg";
    if (chart) loopConsole += "File " + chartName + " is being created\r\n";
    // An older follow-up file, which the range replaces.
    if (shape & 32) {
      stockscreen::fuzz::writeWholeFile(rangeFolder + "/" + followupName, "an older file\n");
    }
  }

  loopConsole += stockscreen::testing::rangeSummaryOf(eightDigits(expected.from),
                                                      eightDigits(expected.to), dayConsoles);
  std::string rangeConsole;
  {
    Machine machine((setting >> 4) & 3, (setting & 64) != 0);
    rangeConsole = runIn(rangeFolder, rangeArgs);
  }
  check(stockscreen::testing::isKnownConsole(rangeConsole), "an unknown console message");
  check(rangeConsole == loopConsole, "the range's console differs from the loop's");
  Files rangeFiles = stockscreen::fuzz::filesOf(rangeFolder);
  if (!reported.empty()) {
    auto followup = rangeFiles.find(followupName);
    check(followup != rangeFiles.end(), "no follow-up file");
    checkFollowup(followup->second, reported, inputs);
    rangeFiles.erase(followup);
  }
  if (!reported.empty() && chart) {
    auto svg = rangeFiles.find(chartName);
    check(svg != rangeFiles.end() && svg->second.size() > 7 &&
              svg->second.compare(svg->second.size() - 7, 7, "</svg>\n") == 0,
          "no whole chart of the range");
    rangeFiles.erase(svg);
  }
  const Files loopFiles = stockscreen::fuzz::filesOf(loopFolder);
  check(rangeFiles == loopFiles, "the range's files differ from the loop's");
  for (const auto& [name, bytes] : inputs) {
    auto file = loopFiles.find(name);
    check(file != loopFiles.end() && file->second == bytes, "an input file changed");
  }
  return 0;
}
