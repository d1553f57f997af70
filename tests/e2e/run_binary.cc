#include "e2e/run_binary.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cwchar>
#else
#include <csignal>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "console_messages.h"
#include "test_files.h"

namespace stockscreen::testing {

#ifdef _WIN32

namespace {

// Text in the code page through which the binary's narrow arguments and names pass.
std::wstring wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  int length =
      ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring converted(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), converted.data(),
                        length);
  return converted;
}

// One argument quoted so that the C runtime of the child splits it back out unchanged:
// backslashes double only in front of a quote, which is escaped itself.
std::wstring quoted(const std::wstring& argument) {
  std::wstring text = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    text += c;
  }
  text.append(2 * backslashes, L'\\');
  return text + L"\"";
}

// The parent's environment with the extra entries after it, as CreateProcessW takes it.
std::wstring environmentBlock(const std::vector<std::string>& extra) {
  std::wstring block;
  wchar_t* inherited = ::GetEnvironmentStringsW();
  for (const wchar_t* entry = inherited; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
    block.append(entry).push_back(L'\0');
  }
  ::FreeEnvironmentStringsW(inherited);
  for (const std::string& entry : extra) block.append(wide(entry)).push_back(L'\0');
  block.push_back(L'\0');
  return block;
}

HANDLE openInheritable(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return ::CreateFileW(wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

RunResult runStockscreen(const std::string& directory, const std::vector<std::string>& args,
                         const RunOptions& options) {
  if (options.fileSizeLimit >= 0 || options.addressSpaceLimit >= 0 || options.dataSizeLimit >= 0 ||
      options.openFileLimit >= 0 || options.measurePeak || options.processors > 0) {
    throw std::runtime_error("resource limits and peak memory are measured on POSIX only");
  }
  // Resolved against the folder the tests started in, before any child has another one.
  static const std::wstring binary = std::filesystem::absolute(STOCKSCREEN_BINARY).wstring();
  TempDir capture;
  std::string outPath = capture.file("out"), errPath = capture.file("err");
  std::wstring commandLine = quoted(binary);
  for (const std::string& a : args) commandLine += L" " + quoted(wide(a));
  std::wstring environment = environmentBlock(options.environment);

  HANDLE in = openInheritable("NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE out = openInheritable(outPath, GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE err = openInheritable(errPath, GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  bool closedOutput = std::find(options.closedDescriptors.begin(), options.closedDescriptors.end(),
                                1) != options.closedDescriptors.end();
  startup.hStdOutput = closedOutput ? nullptr : out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  bool started = in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE &&
                 err != INVALID_HANDLE_VALUE &&
                 ::CreateProcessW(binary.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                  CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, environment.data(),
                                  wide(directory).c_str(), &startup, &process);
  for (HANDLE h : {in, out, err}) {
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  }
  if (!started) throw std::runtime_error("cannot start " + std::string(STOCKSCREEN_BINARY));
  DWORD wait = options.timeLimit > 0 ? options.timeLimit * 1000u : INFINITE;
  bool hung = ::WaitForSingleObject(process.hProcess, wait) == WAIT_TIMEOUT;
  if (hung) {
    ::TerminateProcess(process.hProcess, 0xC0000000u);
    ::WaitForSingleObject(process.hProcess, INFINITE);
  }
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);

  RunResult result;
  result.out = readFile(outPath);
  result.err = readFile(errPath);
  // An exception that ended the process leaves its status code (0xC...) as the exit code.
  result.exitStatus = (code & 0xC0000000u) == 0xC0000000u ? -1 : static_cast<int>(code);
  return result;
}

unsigned clockYear() {
  SYSTEMTIME local;
  ::GetLocalTime(&local);
  return local.wYear;
}

#else

namespace {

// The words that start the tool `binary`: in a cross build the emulator's first
// (STOCKSCREEN_EMULATOR). For qemu the LD_PRELOAD entries of `environment` move to its options,
// since in the environment they would be loaded into the emulator itself; the target's own
// loader (the i686 build's) passes them on to the tool as they are.
std::vector<std::string> toolCommand(std::vector<std::string>& environment,
                                     const std::string& binary) {
  std::vector<std::string> words;
#ifdef STOCKSCREEN_EMULATOR
  words = {STOCKSCREEN_EMULATOR};
  if (words.front().find("qemu-") == std::string::npos) {
    words.push_back(binary);
    return words;
  }
  std::erase_if(environment, [&](const std::string& entry) {
    if (entry.rfind("LD_PRELOAD=", 0) != 0) return false;
    words.insert(words.end(), {"-E", entry});
    return true;
  });
#else
  (void)environment;
#endif
  words.push_back(binary);
  return words;
}

// The tool as the unprivileged user reaches it: a copy in a folder that everyone may enter,
// since the build folder may lie in one that only its owner may (a checkout under /root).
std::string reachableBinary() {
  static TempDir folder;
  static const std::string copy = [] {
    std::string path = folder.file("stockscreen");
    std::filesystem::copy_file(STOCKSCREEN_BINARY, path);
    ::chmod(folder.path().c_str(), 0755);
    ::chmod(path.c_str(), 0755);
    return path;
  }();
  return copy;
}

// The entries that every run of this test run gets before its own.
std::vector<std::string> commonEnvironment() {
  if (!unnamedFilesRefused()) return {};
  return faultLibraryEnvironment({"FAULT_NO_TMPFILE=1"});
}

// Sets a resource limit of the child (soft and hard) unless it is -1.
void setLimit(int resource, long value) {
  if (value < 0) return;
  rlimit limit{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
  ::setrlimit(resource, &limit);
}

// Lets the child run only on the first `count` of the processors it may run on, as taskset
// would.
void keepFirstProcessors(unsigned count) {
  cpu_set_t allowed, kept;
  CPU_ZERO(&kept);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  for (int cpu = 0; cpu < CPU_SETSIZE && count > 0; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    CPU_SET(cpu, &kept);
    --count;
  }
  ::sched_setaffinity(0, sizeof kept, &kept);
}

}  // namespace

RunResult runStockscreen(const std::string& directory, const std::vector<std::string>& args,
                         const RunOptions& options) {
  TempDir capture;
  std::string outPath = capture.file("out"), errPath = capture.file("err");
  std::string peakPath = capture.file("peak");
  std::vector<std::string> environment = commonEnvironment();
  environment.insert(environment.end(), options.environment.begin(), options.environment.end());
  bool dropsPrivileges = options.unprivileged && ::geteuid() == 0;
  std::vector<std::string> argStrings =
      toolCommand(environment, dropsPrivileges ? reachableBinary() : STOCKSCREEN_BINARY);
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
    if (options.stdoutWithoutReader) {
      // A write to it fails with EPIPE and raises SIGPIPE, with its default action of ending
      // the process unless the program ignores it.
      int ends[2];
      if (::pipe(ends) != 0) ::_exit(126);
      ::close(ends[0]);
      out = ends[1];
      std::signal(SIGPIPE, SIG_DFL);
    }
    // Root may write into any folder; an unprivileged user only where the permissions allow.
    // The folder must be reachable for that user; the binary is a reachable copy.
    if (dropsPrivileges && (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedId) != 0 ||
                            ::setuid(kUnprivilegedId) != 0)) {
      ::_exit(125);
    }
    if (in < 0 || out < 0 || err < 0 || ::chdir(directory.c_str()) != 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    for (int fd : options.closedDescriptors) ::close(fd);
    // Under a limit of descriptors the run starts as from a shell, with the standard ones alone.
    if (options.openFileLimit >= 0) {
      for (int fd = 3, end = static_cast<int>(::sysconf(_SC_OPEN_MAX)); fd < end && fd < 65536;
           ++fd) {
        ::close(fd);
      }
    }
    // A pending alarm outlives exec, and its signal's default action ends the process.
    if (options.timeLimit > 0) ::alarm(options.timeLimit);
    if (options.processors > 0) keepFirstProcessors(options.processors);
    if (options.fileSizeLimit >= 0) {
      // The default action, not whatever the test runner set: the tool must cope with it.
      std::signal(SIGXFSZ, SIG_DFL);
      rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                   static_cast<rlim_t>(options.fileSizeLimit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    setLimit(RLIMIT_AS, options.addressSpaceLimit);
    setLimit(RLIMIT_DATA, options.dataSizeLimit);
    setLimit(RLIMIT_NOFILE, options.openFileLimit);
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
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  if (options.measurePeak) result.peakKb = std::stol(readFile(peakPath));
  return result;
}

unsigned clockYear() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return static_cast<unsigned>(local.tm_year + 1900);
}

#endif

bool isTemporaryName(const std::string& name, const std::string& report) {
  std::string prefix = "." + report + ".", suffix = ".tmp";
  if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return false;
  }
  std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  std::size_t dot = middle.find('.');
  auto digits = [](const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  };
  return dot != std::string::npos && digits(middle.substr(0, dot)) &&
         digits(middle.substr(dot + 1));
}

}  // namespace stockscreen::testing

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
  // What a run prints is the tool's own messages, unless a signal cut it short.
  if (result.signal == 0) {
    EXPECT_TRUE(isKnownConsole(result.out)) << result.out;
  }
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
