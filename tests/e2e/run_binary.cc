#include "e2e/run_binary.h"

#include <csignal>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_files.h"

namespace stockscreen::testing {

namespace {

// The words that start the tool: in a cross build the emulator's first (STOCKSCREEN_EMULATOR),
// with the LD_PRELOAD entries of `environment` moved to its options, since in the environment
// they would be loaded into the emulator itself.
std::vector<std::string> toolCommand(std::vector<std::string>& environment) {
  std::vector<std::string> words;
#ifdef STOCKSCREEN_EMULATOR
  words = {STOCKSCREEN_EMULATOR};
  std::erase_if(environment, [&](const std::string& entry) {
    if (entry.rfind("LD_PRELOAD=", 0) != 0) return false;
    words.insert(words.end(), {"-E", entry});
    return true;
  });
#else
  (void)environment;
#endif
  words.push_back(STOCKSCREEN_BINARY);
  return words;
}

}  // namespace

RunResult runStockscreen(const std::string& directory, const std::vector<std::string>& args,
                         const RunOptions& options) {
  TempDir capture;
  std::string outPath = capture.file("out"), errPath = capture.file("err");
  std::string peakPath = capture.file("peak");
  std::vector<std::string> environment = options.environment;
  std::vector<std::string> argStrings = toolCommand(environment);
  if (options.measurePeak) argStrings.insert(argStrings.begin(), {PEAK_MEMORY_BINARY, peakPath});
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || ::chdir(directory.c_str()) != 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (options.fileSizeLimit >= 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                   static_cast<rlim_t>(options.fileSizeLimit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    for (const std::string& entry : environment) ::putenv(const_cast<char*>(entry.c_str()));
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  RunResult result;
  result.out = readFile(outPath);
  result.err = readFile(errPath);
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (options.measurePeak) result.peakKb = std::stol(readFile(peakPath));
  return result;
}

std::string console(const std::string& lines) {
  std::string text;
  for (char c : lines) {
    if (c == '\n') text += '\r';
    text += c;
  }
  return text;
}

std::string listLine(const std::string& code, const std::string& name, char rankClass, char group) {
  char line[128];
  std::snprintf(line, sizeof line, "%-10s%-20s%15s%c%4s%c\n", code.c_str(), name.c_str(), "",
                rankClass, "", group);
  return line;
}

unsigned clockYear() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return static_cast<unsigned>(local.tm_year + 1900);
}

}  // namespace stockscreen::testing

#include <filesystem>

namespace stockscreen::testing {

bool RunTest::exists(const std::string& name) {
  std::error_code ignored;
  return std::filesystem::symlink_status(dir.file(name), ignored).type() !=
         std::filesystem::file_type::not_found;
}

RunResult RunTest::run(const std::vector<std::string>& args, const RunOptions& options) {
  RunResult result = runStockscreen(dir.path(), args, options);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err, "");
  return result;
}

std::map<std::string, std::string> RunTest::files() {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    std::string name = entry.path().filename().string();
    if (entry.is_symlink()) {
      entries[name] = "<link " + std::filesystem::read_symlink(entry.path()).string() + ">";
    } else if (entry.is_directory()) {
      entries[name] = "<dir>";
    } else {
      entries[name] = readFile(entry.path().string());
    }
  }
  return entries;
}

}  // namespace stockscreen::testing
