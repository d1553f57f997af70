// A whole run from one input: it is cut into the two quote files, the stock list, the options
// --csv and --chart and an argument, which the run reads in a private directory. The run must
// end without a finding of the sanitizers, print only the tool's own messages (the tests' list
// of them) and leave the input files unchanged.
#include <fuzzer/FuzzedDataProvider.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console_messages.h"
#include "fuzz_support.h"
#include "run/run.h"

namespace {

using stockscreen::fuzz::check;

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Removes every entry of the scratch directory: inputs and reports of the run before.
void clearScratchDirectory() {
  DIR* dir = ::opendir(".");
  check(dir != nullptr, "opendir");
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") ::unlink(name.c_str());
  }
  ::closedir(dir);
}

unsigned clockYear() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return static_cast<unsigned>(local.tm_year + 1900);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  check(::chdir(stockscreen::fuzz::scratchDirectory().c_str()) == 0, "chdir");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::uint8_t shape = input.ConsumeIntegral<std::uint8_t>();
  bool withArgument = (shape & 8) == 0;
  std::string argument;
  if (input.ConsumeBool()) {
    char date[16];
    int month = input.ConsumeIntegralInRange(1, 12), day = input.ConsumeIntegralInRange(1, 31);
    std::snprintf(date, sizeof date, "1998%02d%02d", month, day);
    argument = date;
  } else {
    argument = input.ConsumeRandomLengthString(12);
  }
  // With an argument the quote files are those of 1998; without, those of the clock's year.
  unsigned year = withArgument ? 1998 : clockYear();
  const std::string names[] = {std::to_string(year - 1) + ".PRN", std::to_string(year) + ".PRN",
                               "AANDELEN.LST"};
  std::string contents[3];
  for (std::string& content : contents) content = input.ConsumeRandomLengthString(1 << 16);

  // --csv and --chart, either or both, in either order, before the argument.
  std::vector<const char*> argv = {"stockscreen"};
  if (shape & 16) argv.push_back("--csv");
  if (shape & 32) argv.push_back("--chart");
  if (shape & 64) std::reverse(argv.begin() + 1, argv.end());
  if (withArgument) argv.push_back(argument.c_str());
  argv.push_back(nullptr);

  clearScratchDirectory();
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
  check(stockscreen::testing::isKnownConsole(readWhole("console.out")),
        "an unknown console message");
  for (int i = 0; i < 3; ++i) {
    if (shape & (1u << i)) check(readWhole(names[i]) == contents[i], "an input file changed");
  }
  return 0;
}
