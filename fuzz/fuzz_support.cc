/*
 * Gives fuzz targets files to work on and dates to ask for. A scratch file goes into a directory
 * created once per process, and a failed write ends the run, so a target does not go on with a
 * partial file. Dates take two steps: a pick is drawn from the input first, and turned into text
 * later against the index dates read from a quote file.
 */
#include "fuzz_support.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <iterator>

#include "slow_reading.h"

namespace stockscreen::fuzz {

const std::string& scratchDirectory() {
  static const std::string path = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/stockscreen-fuzz-XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern itself becomes the path.
    if (::mkdtemp(pattern.data()) == nullptr) fail("mkdtemp");
    return pattern;
  }();
  return path;
}

std::string writeScratchFile(const std::string& name, const std::string& bytes) {
  std::string path = scratchDirectory() + "/" + name;
  writeWholeFile(path, bytes);
  return path;
}

void writeWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing first flushes the buffer, so the check also sees a write that fails only then.
  out.close();
  check(out.good(), "cannot write a scratch file");
}

std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void clearDirectory(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) {
    check(::mkdir(path.c_str(), 0700) == 0, "mkdir");
    return;
  }
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") ::unlink((path + "/" + name).c_str());
  }
  ::closedir(dir);
}

std::map<std::string, std::string> filesOf(const std::string& path) {
  std::map<std::string, std::string> files;
  DIR* dir = ::opendir(path.c_str());
  check(dir != nullptr, "opendir");
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") files[name] = readWholeFile(path + "/" + name);
  }
  ::closedir(dir);
  return files;
}

unsigned clockYear() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return static_cast<unsigned>(local.tm_year + 1900);
}

std::vector<std::uint32_t> indexDatesOf(const std::string& quoteFile) {
  std::vector<std::uint32_t> dates;
  for (const auto& fields : testing::SlowQuoteFile(quoteFile).body) {
    if (fields.size() >= 3 && fields[0] == "AEX") {
      dates.push_back(testing::slowWholeNumber(fields[2]));
    }
  }
  return dates;
}

DatePick consumeDatePick(FuzzedDataProvider& input) {
  DatePick pick;
  pick.kind = input.ConsumeIntegral<std::uint8_t>();
  pick.value = input.ConsumeIntegral<std::uint32_t>();
  return pick;
}

std::string pickedDate(const DatePick& pick, const std::vector<std::uint32_t>& indexDates) {
  char text[16];
  const unsigned kind = pick.kind % 8;
  // Kinds 0 to 4 take an index date as it is. Kind 7 goes to the junk forms, as does an empty
  // list, which would make the modulo below divide by zero.
  if (kind < 7 && !indexDates.empty()) {
    std::uint32_t date = indexDates[pick.value % indexDates.size()];
    // Plain arithmetic, not the calendar: a date ending in 01 becomes one ending in 00.
    if (kind == 5) --date;
    if (kind == 6) ++date;
    std::snprintf(text, sizeof text, "%08u", date);
  } else if (pick.value & 1) {
    // The low bit picks the form and the rest is the number: 11 gives 00000005, while 10 gives 5.
    std::snprintf(text, sizeof text, "%08u", (pick.value >> 1) % 100000000u);
  } else {
    std::snprintf(text, sizeof text, "%u", pick.value >> 1);
  }
  return text;
}

}  // namespace stockscreen::fuzz
