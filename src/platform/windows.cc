// The platform interface on Windows: Win32 handles, GetFileAttributes and DeleteFile, and a
// report that is written as an exclusively created temporary file beside it, flushed, and moved
// to its name once it is complete. The narrow "A" functions suffice: every name the program
// forms (the quote files, the stock list, the report, the temporary file) is ASCII.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <process.h>

#include <climits>
#include <string>

#include "platform/platform.h"
#include "platform/windows_calls.h"

namespace stockscreen::platform {

namespace {

// The most one ReadFile or WriteFile call is asked to move; their sizes are 32-bit.
constexpr std::size_t kMaxTransfer = 1u << 30;

HANDLE win32(Handle file) { return reinterpret_cast<HANDLE>(file); }
Handle handleOf(HANDLE file) { return reinterpret_cast<Handle>(file); }

bool isUsable(Handle file) { return file != kNoHandle && file != 0; }

// True when an error says that no entry of the name is there; any other failure (a sharing
// violation, a denied access) means that something holds the name.
bool meansNoEntry(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME || error == ERROR_BAD_PATHNAME ||
         error == ERROR_INVALID_DRIVE || error == ERROR_BAD_NETPATH;
}

// A standard handle that the process was given closed or invalid is replaced by one on the
// NUL device, so that writes to it go nowhere and no file of the run can take its value.
void replaceUnusableStandardHandle(DWORD which, DWORD access) {
  HANDLE current = ::GetStdHandle(which);
  if (current != nullptr && current != INVALID_HANDLE_VALUE) {
    ::SetLastError(NO_ERROR);
    if (::GetFileType(current) != FILE_TYPE_UNKNOWN || ::GetLastError() == NO_ERROR) return;
  }
  HANDLE nul = ::CreateFileA("NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ::SetStdHandle(which, nul);  // INVALID_HANDLE_VALUE when even NUL fails: writes then fail
}

// An exclusively created file beside `path` whose name no other run picks: the report's name
// behind a dot, with the process number and a counter.
bool createTemporaryFile(const char* path, NewFile& file) {
  std::string name(path);
  std::size_t separator = name.find_last_of("/\\:");
  std::size_t baseStart = separator == std::string::npos ? 0 : separator + 1;
  std::string prefix = name.substr(0, baseStart) + "." + name.substr(baseStart) + "." +
                       std::to_string(::GetCurrentProcessId()) + ".";
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = prefix + std::to_string(attempt) + ".tmp";
    // No sharing: nobody else opens the file while it is written. CREATE_NEW never opens an
    // entry that is there already, a link included.
    HANDLE created = ::CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created != INVALID_HANDLE_VALUE) {
      file.handle = handleOf(created);
      file.temporaryName = std::move(temporary);
      return true;
    }
    DWORD error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

// The first function of a thread that Thread::start() started.
unsigned __stdcall threadEntry(void* self) {
  static_cast<Thread*>(self)->runStarted();
  return 0;
}

}  // namespace

WindowsCalls& windowsCalls() {
  static WindowsCalls calls{&::FlushFileBuffers, &::MoveFileExA, &::ReadFile,
                            &::GetSystemTimeAsFileTime, &::SystemTimeToTzSpecificLocalTime};
  return calls;
}

void setUpProcess() {
  // A job that nobody watches must never stop at an error dialog box.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  // The console is written with WriteFile, which passes every byte as it is: nothing turns the
  // program's CR LF into CR CR LF.
  replaceUnusableStandardHandle(STD_INPUT_HANDLE, GENERIC_READ);
  replaceUnusableStandardHandle(STD_OUTPUT_HANDLE, GENERIC_WRITE);
  replaceUnusableStandardHandle(STD_ERROR_HANDLE, GENERIC_WRITE);
}

bool Thread::start(void (*run)(void*), void* argument, std::size_t stackBytes) {
  join();
  run_ = run;
  argument_ = argument;
  std::uintptr_t thread = ::_beginthreadex(nullptr, static_cast<unsigned>(stackBytes), threadEntry,
                                           this, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  started_ = thread != 0;
  if (started_) native_ = thread;
  return started_;
}

void Thread::join() {
  if (!started_) return;
  ::WaitForSingleObject(reinterpret_cast<HANDLE>(native_), INFINITE);
  ::CloseHandle(reinterpret_cast<HANDLE>(native_));
  started_ = false;
}

unsigned processorCount() {
  DWORD_PTR process = 0, system = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0) {
    unsigned count = 0;
    for (; process != 0; process &= process - 1) ++count;
    return count;
  }
  SYSTEM_INFO info;
  ::GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1u;
}

// Windows has no small limit of open handles.
unsigned spareDescriptors(unsigned most) { return most; }

void reuseFreedMemory() {}

bool memoryIsLimited() { return false; }

bool addressSpaceLeft(std::size_t) { return true; }

// The clock's time in UTC turned into the local date of the system's time zone, as
// GetLocalTime does.
unsigned localYear() {
  FILETIME now;
  windowsCalls().getSystemTimeAsFileTime(&now);
  SYSTEMTIME universal, local;
  if (!::FileTimeToSystemTime(&now, &universal) ||
      !windowsCalls().systemTimeToTzSpecificLocalTime(nullptr, &universal, &local)) {
    return 0;
  }
  return local.wYear;
}

bool entryExists(const char* path) {
  // The attributes of a link are its own, so a link that points nowhere exists too.
  if (::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) return true;
  return !meansNoEntry(::GetLastError());
}

bool isStreamEntry(const char* /*path*/) {
  // Named pipes have a namespace of their own there (\\.\pipe\), never an entry of a folder.
  return false;
}

std::vector<std::string> currentDirectoryEntries() {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = ::FindFirstFileA("*", &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  try {
    do {
      std::string name = found.cFileName;
      if (name != "." && name != "..") names.push_back(std::move(name));
    } while (::FindNextFileA(search, &found));
  } catch (...) {
    ::FindClose(search);
    throw;
  }
  ::FindClose(search);
  return names;
}

std::optional<std::uint64_t> regularFileSize(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return std::nullopt;
  if ((data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return std::nullopt;
  }
  return std::uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
}

Handle openInput(const char* path) {
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open. Others may go on reading,
  // writing or deleting the file, as they may on POSIX systems.
  HANDLE file = ::CreateFileA(
      path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return kNoHandle;
  return handleOf(file);
}

std::ptrdiff_t readInput(Handle file, char* buffer, std::size_t size) {
  DWORD got = 0;
  DWORD wanted = static_cast<DWORD>(size < kMaxTransfer ? size : kMaxTransfer);
  if (windowsCalls().readFile(win32(file), buffer, wanted, &got, nullptr))
    return static_cast<std::ptrdiff_t>(got);
  // A pipe whose writer is gone has simply ended.
  return ::GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

std::ptrdiff_t readInputAt(Handle file, char* buffer, std::size_t size, std::uint64_t offset) {
  if (::GetFileType(win32(file)) != FILE_TYPE_DISK) return -1;
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  DWORD wanted = static_cast<DWORD>(size < kMaxTransfer ? size : kMaxTransfer);
  if (windowsCalls().readFile(win32(file), buffer, wanted, &got, &at))
    return static_cast<std::ptrdiff_t>(got);
  // Reading at or past the end of the file is the end, not an error.
  return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

FileVersion versionOf(Handle file) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(win32(file), &info)) return {};
  FileVersion version;
  version.identity = {true, info.dwVolumeSerialNumber,
                      std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
  version.regular =
      ::GetFileType(win32(file)) == FILE_TYPE_DISK &&
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
  if (version.regular) {
    version.size = std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
    // The time of the last write, in units of 100 ns.
    std::uint64_t written = std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32 |
                            info.ftLastWriteTime.dwLowDateTime;
    version.modifiedSeconds = static_cast<std::int64_t>(written / 10000000);
    version.modifiedNanoseconds = static_cast<std::int64_t>(written % 10000000 * 100);
  }
  return version;
}

FileVersion versionAt(const char* path) {
  Handle file = openInput(path);
  if (file == kNoHandle) return {};
  FileVersion version = versionOf(file);
  closeInput(file);
  return version;
}

bool seekInput(Handle file, std::uint64_t offset) {
  if (offset > static_cast<std::uint64_t>(LLONG_MAX)) return false;
  if (::GetFileType(win32(file)) != FILE_TYPE_DISK) return false;
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(offset);
  return ::SetFilePointerEx(win32(file), position, nullptr, FILE_BEGIN) != 0;
}

void adviseSequentialReading(Handle) {}

void closeInput(Handle file) {
  if (file != kNoHandle) ::CloseHandle(win32(file));
}

unsigned deleteFile(const char* path) {
  // 5 (access denied) for a directory or a read-only file, 32 for a file another program holds
  // open; a link is deleted itself, never what it points to.
  return ::DeleteFileA(path) ? 0u : static_cast<unsigned>(::GetLastError());
}

Handle standardOutput() {
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return kNoHandle;
  return handleOf(out);
}

bool writeAll(Handle file, const char* data, std::size_t size) {
  if (!isUsable(file)) return false;
  while (size > 0) {
    DWORD written = 0;
    DWORD piece = static_cast<DWORD>(size < kMaxTransfer ? size : kMaxTransfer);
    if (!::WriteFile(win32(file), data, piece, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

bool createNewFile(const char* path, NewFile& file) {
  file = NewFile{};
  return createTemporaryFile(path, file);
}

bool flushNewFile(NewFile& file) { return ::FlushFileBuffers(win32(file.handle)) != 0; }

// Unnamed files are not made here: every new file is a temporary one.
bool createUnnamedFile(const char*, NewFile& file) {
  file = NewFile{};
  return false;
}

bool publishNewFile(NewFile& file, const char* path) {
  if (!windowsCalls().flushFileBuffers(win32(file.handle))) {
    discardNewFile(file);
    return false;
  }
  return nameFlushedFile(file, path);
}

bool nameFlushedFile(NewFile& file, const char* path) {
  bool closed = ::CloseHandle(win32(file.handle)) != 0;
  file.handle = kNoHandle;
  // Without MOVEFILE_REPLACE_EXISTING the move fails when an entry took the name meanwhile,
  // and leaves that entry alone; MOVEFILE_WRITE_THROUGH returns once the move is on disk.
  bool named = closed && windowsCalls().moveFileEx(file.temporaryName.c_str(), path,
                                                   MOVEFILE_WRITE_THROUGH) != 0;
  if (!named) ::DeleteFileA(file.temporaryName.c_str());
  file.temporaryName.clear();
  return named;
}

void discardNewFile(NewFile& file) {
  if (file.handle != kNoHandle) ::CloseHandle(win32(file.handle));
  file.handle = kNoHandle;
  if (!file.temporaryName.empty()) ::DeleteFileA(file.temporaryName.c_str());
  file.temporaryName.clear();
}

}  // namespace stockscreen::platform
