// The platform interface on POSIX systems (Linux): descriptors, lstat and unlink, and a report
// that is written as an unnamed file (O_TMPFILE) and linked under its name once it is complete.
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include "platform/platform.h"

namespace stockscreen::platform {

// Quote files of a decade run to several gigabytes: offsets and sizes must be 64-bit on 32-bit
// systems too, which the build asks for with _FILE_OFFSET_BITS=64 on this file alone.
static_assert(sizeof(off_t) == 8 && sizeof(decltype(stat::st_size)) == 8,
              "file offsets and sizes must be 64-bit: build with _FILE_OFFSET_BITS=64");

namespace {

int descriptor(Handle file) { return static_cast<int>(file); }

// The directory that holds `path`: the part before its last "/", or "." for a bare name.
std::string directoryOf(const char* path) {
  std::string name(path);
  std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

// Flushes a directory's entries to disk. A file system that cannot flush a directory (EINVAL)
// keeps its entries as well as it can, which is not a failure of the run.
bool flushDirectory(const std::string& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool flushed = ::fsync(fd) == 0 || errno == EINVAL;
  ::close(fd);
  return flushed;
}

// An exclusively created file beside `path` whose name no other run picks: the report's name
// behind a dot, with the process number and a counter. The name's memory is taken once, of a
// size that does not depend on the process number, so every run allocates alike.
bool createTemporaryFile(const char* path, NewFile& file) {
  const char* slash = std::strrchr(path, '/');
  std::size_t baseStart = slash == nullptr ? 0 : static_cast<std::size_t>(slash - path) + 1;
  std::string process = std::to_string(::getpid());
  std::string temporary;
  temporary.reserve(std::strlen(path) + 48);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    temporary.assign(path, baseStart);
    temporary.append(".").append(path + baseStart).append(".").append(process).append(".");
    temporary.append(std::to_string(attempt)).append(".tmp");
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      file.handle = fd;
      file.temporaryName = std::move(temporary);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// Gives the unnamed file its name. Through /proc the link needs no privilege; without /proc,
// AT_EMPTY_PATH links the descriptor itself where the process may.
bool linkUnnamed(int fd, const char* path) {
  // The descriptor's name is put together without memory: a report may be named on a thread.
  constexpr char kPrefix[] = "/proc/self/fd/";
  char self[sizeof kPrefix + 16] = {};
  std::memcpy(self, kPrefix, sizeof kPrefix - 1);
  std::to_chars(self + sizeof kPrefix - 1, self + sizeof self - 1, fd);
  if (::linkat(AT_FDCWD, self, AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != ENOENT) return false;
  return ::linkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH) == 0;
}

// The stack the run's own thread may use beyond main's frame: its deepest path (the report's
// 64 KiB writer under a few frames) with room to spare.
constexpr std::size_t kRunStackBytes = std::size_t{128} * 1024;

// Touches each page of kRunStackBytes below the caller's frame, from the top down, so that the
// stack's mapping reaches that far and stays: taken now, it never needs to grow later.
[[gnu::noinline]] void takeRunStack() {
  char stack[kRunStackBytes];
  volatile char* page = stack;
  for (std::size_t at = kRunStackBytes; at >= 4096; at -= 4096) page[at - 1] = 0;
  page[0] = 0;
  __asm__ volatile("" : : "r"(stack) : "memory");
}

}  // namespace

void setUpProcess() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      // The lowest free descriptor is this one, since those below it are open by now.
      if (::open("/dev/null", O_RDWR) < 0) ::_exit(0);
    }
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
#ifdef __GLIBC__
  // Without this, each thread that allocates gets an arena of its own, which reserves 64 MB of
  // address space on a 64-bit system.
  ::mallopt(M_ARENA_MAX, 1);
  // A fixed threshold: every large block is mapped on its own and unmapped when freed, so that
  // memory given back is address space given back, whichever thread allocated what before.
  ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  takeRunStack();
}

bool memoryIsLimited() {
  for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit limit;
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur != RLIM_INFINITY) return true;
  }
  return false;
}

void reuseFreedMemory() {
#ifdef __GLIBC__
  if (memoryIsLimited()) return;
  // Every block of a day's run is smaller, so that the next day's blocks take the place of its.
  constexpr int kHeapBlockBytes = 8 * 1024 * 1024;
  constexpr int kTrimBytes = 2 * 1024 * 1024;
  ::mallopt(M_MMAP_THRESHOLD, kHeapBlockBytes);
  ::mallopt(M_TRIM_THRESHOLD, kTrimBytes);
  // The days computed side by side allocate at once: an arena for each thread, as the C
  // library's default is, so that none waits for another's.
  constexpr int kArenas = 4;
  ::mallopt(M_ARENA_MAX, kArenas);
#endif
}

bool Thread::start(void (*run)(void*), void* argument, std::size_t stackBytes) {
  join();
  run_ = run;
  argument_ = argument;
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) return false;
  const auto least = static_cast<std::size_t>(PTHREAD_STACK_MIN);
  std::size_t size = stackBytes < least ? least : stackBytes;
  // A stack of the thread's own, unmapped at the join: the C library would keep the stack of a
  // joined thread for later ones, holding address space that the run's own thread may need.
  auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  size = (size + page - 1) / page * page;
  void* stack = ::mmap(nullptr, size + page, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (stack == MAP_FAILED) {
    ::pthread_attr_destroy(&attributes);
    return false;
  }
  ::mprotect(stack, page, PROT_NONE);  // a guard page below the stack
  pthread_t thread;
  auto entry = [](void* self) -> void* {
    static_cast<Thread*>(self)->runStarted();
    return nullptr;
  };
  started_ = ::pthread_attr_setstack(&attributes, static_cast<char*>(stack) + page, size) == 0 &&
             ::pthread_create(&thread, &attributes, entry, this) == 0;
  ::pthread_attr_destroy(&attributes);
  if (!started_) {
    ::munmap(stack, size + page);
    return false;
  }
  native_ = static_cast<std::uintptr_t>(thread);
  stack_ = stack;
  stackBytes_ = size + page;
  return true;
}

void Thread::join() {
  if (!started_) return;
  ::pthread_join(static_cast<pthread_t>(native_), nullptr);
  ::munmap(stack_, stackBytes_);
  stack_ = nullptr;
  started_ = false;
}

bool addressSpaceLeft(std::size_t bytes) {
  void* probe =
      ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (probe == MAP_FAILED) return false;
  ::munmap(probe, bytes);
  return true;
}

unsigned processorCount() {
  cpu_set_t allowed;
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    int count = CPU_COUNT(&allowed);
    if (count > 0) return static_cast<unsigned>(count);
  }
  long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1u;
}

unsigned spareDescriptors(unsigned most) {
  rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  // Under a high limit the free descriptors are not counted one by one.
  constexpr rlim_t kCounted = 4096;
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > kCounted) return most;
  unsigned spare = 0;
  for (int fd = 0; fd < static_cast<int>(limit.rlim_cur) && spare < most; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) ++spare;
  }
  return spare;
}

unsigned localYear() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (::localtime_r(&now, &local) == nullptr) return 0;
  return static_cast<unsigned>(local.tm_year + 1900);
}

bool entryExists(const char* path) {
  struct stat info;
  return ::lstat(path, &info) == 0;
}

bool isStreamEntry(const char* path) {
  struct stat info;
  return ::stat(path, &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

std::vector<std::string> currentDirectoryEntries() {
  std::vector<std::string> names;
  DIR* folder = ::opendir(".");
  if (folder == nullptr) return names;
  try {
    while (const dirent* entry = ::readdir(folder)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(std::move(name));
    }
  } catch (...) {
    ::closedir(folder);
    throw;
  }
  ::closedir(folder);
  return names;
}

std::optional<std::uint64_t> regularFileSize(const char* path) {
  struct stat info;
  if (::stat(path, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

Handle openInput(const char* path) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kNoHandle;
  struct stat info;
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return kNoHandle;
  }
  return fd;
}

std::ptrdiff_t readInput(Handle file, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t got = ::read(descriptor(file), buffer, size);
    if (got >= 0) return got;
    if (errno != EINTR) return -1;
  }
}

std::ptrdiff_t readInputAt(Handle file, char* buffer, std::size_t size, std::uint64_t offset) {
  auto position = static_cast<off_t>(offset);
  if (position < 0 || static_cast<std::uint64_t>(position) != offset) return -1;
  for (;;) {
    ssize_t got = ::pread(descriptor(file), buffer, size, position);
    if (got >= 0) return got;
    if (errno != EINTR) return -1;
  }
}

namespace {

FileVersion versionOfStat(const struct stat& info) {
  FileVersion version;
  version.identity = {true, static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
  version.regular = S_ISREG(info.st_mode) && info.st_size >= 0;
  if (version.regular) {
    version.size = static_cast<std::uint64_t>(info.st_size);
    version.modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    version.modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
  }
  return version;
}

}  // namespace

FileVersion versionOf(Handle file) {
  struct stat info;
  if (::fstat(descriptor(file), &info) != 0) return {};
  return versionOfStat(info);
}

FileVersion versionAt(const char* path) {
  struct stat info;
  if (::stat(path, &info) != 0) return {};
  return versionOfStat(info);
}

bool seekInput(Handle file, std::uint64_t offset) {
  auto position = static_cast<off_t>(offset);
  if (position < 0 || static_cast<std::uint64_t>(position) != offset) return false;
  return ::lseek(descriptor(file), position, SEEK_SET) == position;
}

void adviseSequentialReading(Handle file) {
  // Doubles the read-ahead of this open file; a file that takes no advice reads as before.
  (void)::posix_fadvise(descriptor(file), 0, 0, POSIX_FADV_SEQUENTIAL);
}

void closeInput(Handle file) {
  if (file != kNoHandle) ::close(descriptor(file));
}

unsigned deleteFile(const char* path) {
  return ::unlink(path) == 0 ? 0u : static_cast<unsigned>(errno);
}

Handle standardOutput() { return 1; }

bool writeAll(Handle file, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(descriptor(file), data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool createUnnamedFile(const char* path, NewFile& file) {
  file = NewFile{};
  int fd = ::open(directoryOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  file.handle = fd;
  return true;
}

bool createNewFile(const char* path, NewFile& file) {
  if (createUnnamedFile(path, file)) return true;
  // A file system without unnamed files gets a temporary name that is dropped when done.
  return createTemporaryFile(path, file);
}

bool flushNewFile(NewFile& file) { return ::fsync(descriptor(file.handle)) == 0; }

namespace {

// Names a flushed new file and flushes its directory `directory`.
bool nameFile(NewFile& file, const char* path, const std::string& directory) {
  int fd = descriptor(file.handle);
  bool named;
  if (file.temporaryName.empty()) {
    // The unnamed file must get its name before the close, which would let it go.
    named = linkUnnamed(fd, path);
    bool closed = ::close(fd) == 0;
    file.handle = kNoHandle;
    if (named && !closed) {
      ::unlink(path);
      named = false;
    }
  } else {
    bool closed = ::close(fd) == 0;
    file.handle = kNoHandle;
    // link() never replaces an entry, unlike rename().
    named = closed && ::link(file.temporaryName.c_str(), path) == 0;
    ::unlink(file.temporaryName.c_str());
    file.temporaryName.clear();
  }
  if (!named) return false;
  if (!flushDirectory(directory)) {
    ::unlink(path);
    return false;
  }
  return true;
}

}  // namespace

bool publishNewFile(NewFile& file, const char* path) {
  // The directory's name may take memory: it is found before the file is named, so that memory
  // running out leaves nothing of the file, as any other failure does.
  std::string directory;
  try {
    directory = directoryOf(path);
  } catch (const std::bad_alloc&) {
    discardNewFile(file);
    return false;
  }
  if (::fsync(descriptor(file.handle)) != 0) {
    discardNewFile(file);
    return false;
  }
  return nameFile(file, path, directory);
}

bool nameFlushedFile(NewFile& file, const char* path) {
  std::string directory;
  try {
    directory = directoryOf(path);
  } catch (const std::bad_alloc&) {
    discardNewFile(file);
    return false;
  }
  return nameFile(file, path, directory);
}

void discardNewFile(NewFile& file) {
  if (file.handle != kNoHandle) ::close(descriptor(file.handle));
  file.handle = kNoHandle;
  if (!file.temporaryName.empty()) ::unlink(file.temporaryName.c_str());
  file.temporaryName.clear();
}

}  // namespace stockscreen::platform
