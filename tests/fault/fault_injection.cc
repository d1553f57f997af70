// An interposition library for the fault-injection test, loaded with LD_PRELOAD: it makes the
// Nth call of one kind fail, the way a failing disk or an exhausted memory would.
//
//   FAULT_KIND   read, malloc, write, close, or kill
//   FAULT_AT     the call that fails, counting from 1; 0 lets every call through
//   FAULT_COUNT  a file that receives, at exit, how many calls of the kind were made
//
// read fails with EIO, malloc (and so operator new) with ENOMEM, write with ENOSPC and close
// with EIO; the calls before and after the failing one go through. Built for a sanitizer build,
// it leaves malloc alone.
//
// kill ends the process with SIGKILL, the way a crash or a power cut would, at the Nth call of
// write, fsync, fdatasync, link, linkat, rename, renameat or unlink, counted from the first open
// of an input file (a quote file or the stock list).
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <cstring>

extern "C" void* __libc_malloc(std::size_t size);

namespace {

enum Kind { kNone, kRead, kMalloc, kWrite, kClose, kKill };

Kind kind = kNone;
unsigned long failAt = 0;
unsigned long calls = 0;
const char* countFile = nullptr;

// True when this call of `k` is the one to fail.
bool failsNow(Kind k) { return kind == k && ++calls == failAt; }

// Kill points count once an input file has been opened.
bool inputOpened = false;

// Ends the process when this call is the kill point.
void killPoint() {
  if (kind == kKill && inputOpened && ++calls == failAt) ::kill(::getpid(), SIGKILL);
}

bool endsWith(const char* text, const char* suffix) {
  std::size_t length = std::strlen(text), suffixLength = std::strlen(suffix);
  return length >= suffixLength && std::strcmp(text + length - suffixLength, suffix) == 0;
}

void noteOpen(const char* path) {
  if (endsWith(path, ".PRN") || endsWith(path, "AANDELEN.LST")) inputOpened = true;
}

__attribute__((constructor)) void start() {
  const char* name = std::getenv("FAULT_KIND");
  const char* at = std::getenv("FAULT_AT");
  countFile = std::getenv("FAULT_COUNT");
  if (name == nullptr || at == nullptr) return;
  failAt = std::strtoul(at, nullptr, 10);
  if (std::strcmp(name, "read") == 0) kind = kRead;
  if (std::strcmp(name, "malloc") == 0) kind = kMalloc;
  if (std::strcmp(name, "write") == 0) kind = kWrite;
  if (std::strcmp(name, "close") == 0) kind = kClose;
  if (std::strcmp(name, "kill") == 0) kind = kKill;
}

__attribute__((destructor)) void finish() {
  if (countFile == nullptr) return;
  unsigned long counted = calls;
  kind = kNone;
  char text[32];
  int length = 0;
  char digits[32];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + counted % 10);
    counted /= 10;
  } while (counted != 0);
  while (n > 0) text[length++] = digits[--n];
  text[length++] = '\n';
  int fd = static_cast<int>(::syscall(SYS_open, countFile, O_WRONLY | O_CREAT | O_TRUNC, 0600));
  if (fd < 0) return;
  ::syscall(SYS_write, fd, text, length);
  ::syscall(SYS_close, fd);
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t read(int fd, void* buffer, std::size_t count) {
  static auto real = next<ssize_t (*)(int, void*, std::size_t)>("read");
  if (failsNow(kRead)) {
    errno = EIO;
    return -1;
  }
  return real(fd, buffer, count);
}

int open(const char* path, int flags, ...) {
  static auto real = next<int (*)(const char*, int, ...)>("open");
  va_list args;
  va_start(args, flags);
  mode_t mode =
      (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
  va_end(args);
  noteOpen(path);
  return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  static auto real = next<int (*)(const char*, int, ...)>("open64");
  va_list args;
  va_start(args, flags);
  mode_t mode =
      (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
  va_end(args);
  noteOpen(path);
  return real(path, flags, mode);
}

int fsync(int fd) {
  static auto real = next<int (*)(int)>("fsync");
  killPoint();
  return real(fd);
}

int fdatasync(int fd) {
  static auto real = next<int (*)(int)>("fdatasync");
  killPoint();
  return real(fd);
}

int link(const char* from, const char* to) {
  static auto real = next<int (*)(const char*, const char*)>("link");
  killPoint();
  return real(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  static auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
  killPoint();
  return real(fromDir, from, toDir, to, flags);
}

int rename(const char* from, const char* to) {
  static auto real = next<int (*)(const char*, const char*)>("rename");
  killPoint();
  return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  static auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
  killPoint();
  return real(fromDir, from, toDir, to);
}

int unlink(const char* path) {
  static auto real = next<int (*)(const char*)>("unlink");
  killPoint();
  return real(path);
}

ssize_t write(int fd, const void* buffer, std::size_t count) {
  static auto real = next<ssize_t (*)(int, const void*, std::size_t)>("write");
  killPoint();
  if (failsNow(kWrite)) {
    errno = ENOSPC;
    return -1;
  }
  return real(fd, buffer, count);
}

int close(int fd) {
  static auto real = next<int (*)(int)>("close");
  if (failsNow(kClose)) {
    real(fd);  // the descriptor is gone either way, as on Linux
    errno = EIO;
    return -1;
  }
  return real(fd);
}

// A sanitizer build brings its own allocator, which must stay in charge of every block.
#ifndef FAULT_INJECTION_WITHOUT_MALLOC
void* malloc(std::size_t size) {
  if (failsNow(kMalloc)) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(size);
}
#endif

}  // extern "C"
