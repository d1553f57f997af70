// An interposition library for the fault-injection test, loaded with LD_PRELOAD: it makes the
// Nth call of one kind fail, the way a failing disk or an exhausted memory would.
//
//   FAULT_KIND   read, malloc, write or close
//   FAULT_AT     the call that fails, counting from 1; 0 lets every call through
//   FAULT_COUNT  a file that receives, at exit, how many calls of the kind were made
//
// read fails with EIO, malloc (and so operator new) with ENOMEM, write with ENOSPC and close
// with EIO; the calls before and after the failing one go through. Built for a sanitizer build,
// it leaves malloc alone.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

extern "C" void* __libc_malloc(std::size_t size);

namespace {

enum Kind { kNone, kRead, kMalloc, kWrite, kClose };

Kind kind = kNone;
unsigned long failAt = 0;
unsigned long calls = 0;
const char* countFile = nullptr;

// True when this call of `k` is the one to fail.
bool failsNow(Kind k) { return kind == k && ++calls == failAt; }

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
  int fd = static_cast<int>(
      ::syscall(SYS_openat, AT_FDCWD, countFile, O_WRONLY | O_CREAT | O_TRUNC, 0600));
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

ssize_t write(int fd, const void* buffer, std::size_t count) {
  static auto real = next<ssize_t (*)(int, const void*, std::size_t)>("write");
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
