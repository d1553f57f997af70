// A whole run from one input: it is cut into the two quote files, the stock list, the options
// --csv and --chart and an argument or a range (--from with one or two dates, each drawn from
// the quote files' own index dates or junk), which the run reads in a private directory. The
// run must end without a finding of the sanitizers, print only the tool's own messages (the
// tests' list of them) and leave the input files unchanged.
#include <fuzzer/FuzzedDataProvider.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "console_messages.h"
#include "fuzz_support.h"
#include "run/run.h"

namespace {

using stockscreen::fuzz::check;
using stockscreen::fuzz::readWholeFile;

// A range of more days than this is passed over: each day is a whole run.
constexpr std::size_t kMostRangeDays = 64;

// Whether the index dates from `first` to `last` (or on, without a last date) are more than a
// range's days the target runs: an upper bound of the range's days.
bool tooManyDays(const std::vector<std::uint32_t>& dates, const std::string& first,
                 const std::string* last) {
  const auto from = static_cast<std::uint32_t>(std::strtoul(first.c_str(), nullptr, 10));
  const auto to = last ? static_cast<std::uint32_t>(std::strtoul(last->c_str(), nullptr, 10))
                       : std::numeric_limits<std::uint32_t>::max();
  auto inRange = [&](std::uint32_t date) { return date >= from && date <= to; };
  return static_cast<std::size_t>(std::count_if(dates.begin(), dates.end(), inRange)) >
         kMostRangeDays;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  check(::chdir(stockscreen::fuzz::scratchDirectory().c_str()) == 0, "chdir");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::uint8_t shape = input.ConsumeIntegral<std::uint8_t>();
  // In a range, the argument is its last date.
  const bool range = (shape & 128) != 0;
  bool withArgument = (shape & 8) == 0;
  std::string argument;
  stockscreen::fuzz::DatePick firstPick, lastPick;
  if (range) {
    firstPick = stockscreen::fuzz::consumeDatePick(input);
    lastPick = stockscreen::fuzz::consumeDatePick(input);
  } else if (input.ConsumeBool()) {
    char date[16];
    int month = input.ConsumeIntegralInRange(1, 12), day = input.ConsumeIntegralInRange(1, 31);
    std::snprintf(date, sizeof date, "1998%02d%02d", month, day);
    argument = date;
  } else {
    argument = input.ConsumeRandomLengthString(12);
  }
  // With an argument (a range's last date) the quote files are those of 1998; without, those of
  // the clock's year.
  unsigned year = withArgument ? 1998 : stockscreen::fuzz::clockYear();
  const std::string names[] = {std::to_string(year - 1) + ".PRN", std::to_string(year) + ".PRN",
                               "AANDELEN.LST"};
  std::string contents[3];
  for (std::string& content : contents) content = input.ConsumeRandomLengthString(1 << 16);
  std::string first;
  if (range) {
    std::vector<std::uint32_t> dates = stockscreen::fuzz::indexDatesOf(contents[0]);
    std::vector<std::uint32_t> current = stockscreen::fuzz::indexDatesOf(contents[1]);
    dates.insert(dates.end(), current.begin(), current.end());
    first = stockscreen::fuzz::pickedDate(firstPick, dates);
    argument = stockscreen::fuzz::pickedDate(lastPick, dates);
    if (tooManyDays(dates, first, withArgument ? &argument : nullptr)) return -1;
  }

  // --csv and --chart, either or both, in either order, before the argument.
  std::vector<const char*> argv = {"stockscreen"};
  if (shape & 16) argv.push_back("--csv");
  if (shape & 32) argv.push_back("--chart");
  if (shape & 64) std::reverse(argv.begin() + 1, argv.end());
  if (range) {
    argv.push_back("--from");
    argv.push_back(first.c_str());
  }
  if (withArgument) argv.push_back(argument.c_str());
  argv.push_back(nullptr);

  stockscreen::fuzz::clearDirectory(".");
  for (int i = 0; i < 3; ++i) {
    if (shape & (1u << i)) stockscreen::fuzz::writeScratchFile(names[i], contents[i]);
  }
  {
    int fd = ::open("console.out", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    check(fd >= 0, "console file");
    stockscreen::CrLfWriter console(fd);
    stockscreen::runScreening(static_cast<int>(argv.size()) - 1, argv.data(), console);
    console.flush();
    ::close(fd);
  }
  check(stockscreen::testing::isKnownConsole(readWholeFile("console.out")),
        "an unknown console message");
  for (int i = 0; i < 3; ++i) {
    if (shape & (1u << i)) check(readWholeFile(names[i]) == contents[i], "an input file changed");
  }
  return 0;
}
