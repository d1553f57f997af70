// An interposition library for the fault-injection tests, loaded with LD_PRELOAD: it makes the
// Nth call of one kind fail, the way a failing disk or an exhausted memory would, and notes where
// that call stood, so that a test can tell what the run owes it.
//
//   FAULT_KIND   read, malloc, write, write-file, close, open, thread, thread-memory,
//                flush-file, flush-directory, rename, overwrite, or kill
//   FAULT_AT     the call that fails, counting from 1; 0 lets every call through
//   FAULT_RUN    how many calls fail in a row from FAULT_AT on (1 when unset): with N, the calls
//                FAULT_AT to FAULT_AT + N - 1, the way memory that stays short fails a retry too
//   FAULT_AHEAD  "1": only the calls on threads other than main's count and fail
//   FAULT_ERRNO  the error number of a failed flush (EIO when unset)
//   FAULT_COUNT  a file that receives, at exit, how many calls of the kind were made
//   FAULT_NOTE   a file that receives the note of the failed call: two lines, see below
//   FAULT_LINK_AFTER_UNLINK  a file linked, once, under the name of the first file the run
//                deletes, right after the deletion
//   FAULT_NO_TMPFILE  "1": every open of an unnamed file (O_TMPFILE) fails with EOPNOTSUPP, as
//                on a file system without them
//   FAULT_STEPS  a file to which each flush of a file ("flush file") or a directory ("flush
//                directory"), each link or rename ("name") and each deletion ("delete") is
//                appended as a line, in the order of the calls
//   FAULT_MESSAGE  a line written to standard error (descriptor 2) at each flush of a file, the
//                way a library's warning would be written there
//   FAULT_CLOCK  seconds since 1970 UTC that time and clock_gettime of the real-time clock
//                return instead of the system clock's
//   FAULT_HOLD_MAIN  milliseconds that each open for writing on main's thread waits before it
//                goes to the system, without holding the other threads: theirs write first
//   FAULT_SPACE  the bytes that the writes of files (descriptors above the standard ones) may
//                write in all, the way a nearly full disk takes them: the write that passes it
//                writes what still fits, and each write after it fails with ENOSPC; whatever
//                FAULT_KIND says
//   FAULT_HOLD_AHEAD  milliseconds that each open for writing on main's thread waits before
//                it goes to the system, and each open that succeeds on another thread waits
//                before it returns: the other threads open their files first and hold their
//                descriptors while main's thread opens its own, the way a slow disk would
//   FAULT_OVERWRITE_STACK  "1": each write of a file on a thread other than main's waits (a
//                second at most) until main's thread has joined a thread since the writing thread
//                was started, and each such join first fills the 192 KiB of main's stack below the
//                call with '#': what a frame of main's thread that has returned held is
//                overwritten before another thread writes it out, as any later call of main's
//                thread may overwrite it
//
// read fails with EIO, malloc (and so operator new) with ENOMEM, write with ENOSPC (write-file:
// only the writes of a file, not those of standard output or error, count) and close with
// EIO, open with EMFILE, the start of a thread (pthread_create) with EAGAIN, and fsync or
// fdatasync of a file that is no directory (flush-file) or of a directory (flush-directory) with
// FAULT_ERRNO; the calls before and after the failing ones go through, and the note is of the
// last that failed (FAULT_RUN counts these kinds only). The note of a failed read, write or
// close is "reading" or "writing" (the access mode of a descriptor opened by name) and the
// name, "console" (standard output or error) and the size of the write, or "unnamed". The note
// of a failed allocation is "outside" (main), "clock" (inside localtime), "optional" (inside the
// nothrow operator new) or "run", and the names of the files closed so far, each followed by a
// tab. The note of a failed open is "main" or "ahead" (another thread) and the name; any other
// failed call on another thread than main's notes "ahead". Built for a sanitizer build, it
// leaves the allocations alone.
//
// kill ends the process with SIGKILL, the way a crash or a power cut would, at the Nth call of
// write, fsync, fdatasync, link, linkat, rename, renameat or unlink, counted from the first open
// of an input file (a quote file or the stock list).
//
// thread-memory lets the Nth thread start go through and then fails the next allocation of the
// thread that started it, the way memory running out between two thread starts would; the count
// is of thread starts.
//
// rename renames the file FAULT_RENAME_FROM over FAULT_RENAME_TO at the Nth read (read or
// pread, of a descriptor above the standard ones), the way a downloader puts a new version of
// a file in place while the run reads the old one; the count is of those reads. A failing read
// (FAULT_KIND=read) may be a pread too.
//
// overwrite changes the file FAULT_OVERWRITE in place at the Nth read, counted as for rename,
// the way a downloader that overwrites a file (curl -o, wget -O) truncates it and writes it
// anew while the run reads it: the file keeps its identity and is cut to FAULT_CUT bytes (0
// when unset), or, with FAULT_OVERWRITE_FROM, truncated and written anew with the bytes of that
// file (its first FAULT_CUT bytes only, when that is set too).
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <type_traits>

extern "C" void* __libc_malloc(std::size_t size);

namespace {

enum Kind {
  kNone,
  kRead,
  kMalloc,
  kWrite,
  kWriteFile,
  kClose,
  kOpen,
  kThread,
  kFlushFile,
  kFlushDirectory,
  kKill,
  kThreadMemory,
  kRename,
  kOverwrite
};

Kind kind = kNone;
unsigned long failAt = 0;
unsigned long failRun = 1;
unsigned long calls = 0;
const char* countFile = nullptr;
const char* noteFile = nullptr;
const char* linkTarget = nullptr;
const char* stepsFile = nullptr;
const char* message = nullptr;
bool aheadOnly = false;
bool noTmpFile = false;
long holdAheadMilliseconds = 0;
long holdMainMilliseconds = 0;
bool overwriteStack = false;
int flushErrno = EIO;
bool clockSet = false;
std::time_t clockSeconds = 0;

// The name and access mode of each descriptor the run opened by name.
constexpr int kTrackedDescriptors = 256;
constexpr std::size_t kNameBytes = 256;
struct Opened {
  bool named = false;
  bool writing = false;
  char name[kNameBytes];
};
Opened opened[kTrackedDescriptors];

// The names of the files closed so far, each followed by a tab.
char closedNames[4096];
std::size_t closedLength = 0;

// True on the thread that runs main; the run may read ahead on others.
bool onMainThread() { return ::syscall(SYS_gettid) == ::getpid(); }

// True when this call of `k` is one of those to fail. Helper threads may count at the same time.
bool failsNow(Kind k) {
  if (kind != k || (aheadOnly && onMainThread())) return false;
  unsigned long call = __atomic_add_fetch(&calls, 1, __ATOMIC_SEQ_CST);
  return failAt != 0 && call >= failAt && call - failAt < failRun;
}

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

// Text output without the C library, which may be the very thing that fails.
void writeWhole(const char* path, const char* text, std::size_t length) {
  int fd =
      static_cast<int>(::syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC, 0600));
  if (fd < 0) return;
  ::syscall(SYS_write, fd, text, length);
  ::syscall(SYS_close, fd);
}

void append(char* text, std::size_t& length, std::size_t capacity, const char* piece) {
  for (; *piece != 0 && length + 1 < capacity; ++piece) text[length++] = *piece;
  text[length] = 0;
}

// Appends one line to the steps file.
void noteStep(const char* step) {
  if (stepsFile == nullptr) return;
  int fd = static_cast<int>(
      ::syscall(SYS_openat, AT_FDCWD, stepsFile, O_WRONLY | O_CREAT | O_APPEND, 0600));
  if (fd < 0) return;
  char line[64];
  std::size_t length = 0;
  append(line, length, sizeof line, step);
  append(line, length, sizeof line, "\n");
  ::syscall(SYS_write, fd, line, length);
  ::syscall(SYS_close, fd);
}

void writeNote(const char* where, const char* names) {
  if (noteFile == nullptr) return;
  char text[sizeof closedNames + 64];
  std::size_t length = 0;
  append(text, length, sizeof text, where);
  append(text, length, sizeof text, "\n");
  append(text, length, sizeof text, names);
  append(text, length, sizeof text, "\n");
  writeWhole(noteFile, text, length);
}

void noteDescriptor(int fd, std::size_t count = 0) {
  if (!onMainThread()) return writeNote("ahead", "");
  if (fd == 1 || fd == 2) {
    char digits[32];
    std::size_t length = sizeof digits - 1;
    digits[length] = 0;
    do {
      digits[--length] = static_cast<char>('0' + count % 10);
      count /= 10;
    } while (count != 0);
    return writeNote("console", digits + length);
  }
  if (fd < 0 || fd >= kTrackedDescriptors || !opened[fd].named) return writeNote("unnamed", "");
  writeNote(opened[fd].writing ? "writing" : "reading", opened[fd].name);
}

void rememberOpen(int fd, const char* path, int flags) {
  if (endsWith(path, ".PRN") || endsWith(path, "AANDELEN.LST")) inputOpened = true;
  if (fd < 0 || fd >= kTrackedDescriptors) return;
  Opened& entry = opened[fd];
  entry.named = true;
  entry.writing = (flags & O_ACCMODE) != O_RDONLY;
  std::size_t length = 0;
  append(entry.name, length, kNameBytes, path);
}

void rememberClose(int fd) {
  if (fd < 0 || fd >= kTrackedDescriptors || !opened[fd].named) return;
  opened[fd].named = false;
  if (!onMainThread()) return;  // a reading ahead ends no phase
  append(closedNames, closedLength, sizeof closedNames, opened[fd].name);
  append(closedNames, closedLength, sizeof closedNames, "\t");
}

#ifndef FAULT_INJECTION_WITHOUT_MALLOC
enum Stage { kStartup, kMain, kAfterMain };
Stage stage = kStartup;
int inClock = 0;     // inside localtime
int inOptional = 0;  // inside the nothrow operator new

void noteAllocation() {
  writeNote(stage != kMain    ? "outside"
            : !onMainThread() ? "ahead"
            : inClock > 0     ? "clock"
            : inOptional > 0  ? "optional"
                              : "run",
            closedNames);
}

using MainFunction = int (*)(int, char**, char**);
MainFunction programMain = nullptr;

int markedMain(int argc, char** argv, char** environment) {
  stage = kMain;
  int status = programMain(argc, argv, environment);
  stage = kAfterMain;
  return status;
}
#endif

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

using OpenFunction = int (*)(const char*, int, ...);
using OpenAtFunction = int (*)(int, const char*, int, ...);

// A function of the next library, looked up at its first call: the sanitizers' runtimes call
// some of them (clock_gettime, pthread_create) before this library's constructor has run. The
// lookup is atomic, since threads may make the first call at the same time.
template <typename Function>
struct Lazy {
  const char* name;
  Function function = nullptr;

  Function get() {
    Function found = __atomic_load_n(&function, __ATOMIC_ACQUIRE);
    if (found == nullptr) {
      found = next<Function>(name);
      __atomic_store_n(&function, found, __ATOMIC_RELEASE);
    }
    return found;
  }

  template <typename... Arguments>
  auto operator()(Arguments... arguments) {
    return get()(arguments...);
  }
};

constexpr bool kSizeIsLong = std::is_same_v<std::size_t, unsigned long>;

struct Real {
  Lazy<ssize_t (*)(int, void*, std::size_t)> read{"read"};
  Lazy<ssize_t (*)(int, const void*, std::size_t)> write{"write"};
  Lazy<int (*)(int)> close{"close"};
  Lazy<OpenFunction> open{"open"};
  Lazy<OpenFunction> open64{"open64"};
  Lazy<OpenAtFunction> openat{"openat"};
  Lazy<OpenAtFunction> openat64{"openat64"};
  Lazy<int (*)(const char*)> unlink{"unlink"};
  Lazy<int (*)(int, const char*, int)> unlinkat{"unlinkat"};
  Lazy<int (*)(const char*)> remove{"remove"};
  Lazy<int (*)(int)> fsync{"fsync"};
  Lazy<int (*)(int)> fdatasync{"fdatasync"};
  Lazy<int (*)(const char*, const char*)> link{"link"};
  Lazy<int (*)(int, const char*, int, const char*, int)> linkat{"linkat"};
  Lazy<int (*)(const char*, const char*)> rename{"rename"};
  Lazy<int (*)(int, const char*, int, const char*)> renameat{"renameat"};
  Lazy<std::tm* (*)(const std::time_t*)> localtime{"localtime"};
  Lazy<std::tm* (*)(const std::time_t*, std::tm*)> localtime_r{"localtime_r"};
  // The mangled names hold the type of std::size_t: "m" for unsigned long, "j" for the
  // unsigned int of the 32-bit processors.
  Lazy<void* (*)(std::size_t, const std::nothrow_t&) noexcept> newOptional{
      kSizeIsLong ? "_ZnwmRKSt9nothrow_t" : "_ZnwjRKSt9nothrow_t"};
  Lazy<void* (*)(std::size_t, const std::nothrow_t&) noexcept> newArrayOptional{
      kSizeIsLong ? "_ZnamRKSt9nothrow_t" : "_ZnajRKSt9nothrow_t"};
  Lazy<int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)> pthreadCreate{
      "pthread_create"};
  Lazy<int (*)(pthread_t, void**)> pthreadJoin{"pthread_join"};
  Lazy<std::time_t (*)(std::time_t*)> time{"time"};
  Lazy<int (*)(clockid_t, timespec*)> clockGettime{"clock_gettime"};
};
constinit Real real;

bool isOne(const char* value) { return value != nullptr && std::strcmp(value, "1") == 0; }

// Thread starts (FAULT_KIND=thread-memory). Threads start from more than one thread, so the count
// is atomic; the thread whose next allocation fails is named by its thread id.
std::atomic<unsigned long> threadStarts{0};
std::atomic<long> threadToFail{0};  // 0: none

unsigned long threadStartsCounted() { return threadStarts.load(); }

// Called after a thread start went through: arms the failure on the starting thread at the
// Nth start.
void noteThreadStart() {
  if (kind == kThreadMemory && ++threadStarts == failAt) threadToFail = ::syscall(SYS_gettid);
}

// True, once, for an allocation of the thread armed by noteThreadStart().
#ifndef FAULT_INJECTION_WITHOUT_MALLOC
bool allocationFailsAfterThreadStart() {
  if (threadToFail.load(std::memory_order_relaxed) == 0) return false;
  long self = ::syscall(SYS_gettid);
  return threadToFail.compare_exchange_strong(self, 0);
}
#endif

// Renames over an input file (FAULT_KIND=rename). Reads happen on several threads at once, so
// the count is atomic, and the rename happens on the thread of the Nth read, before it.
std::atomic<unsigned long> reads{0};

unsigned long readsCounted() { return reads.load(); }

void renameBeforeRead(int fd) {
  if (kind != kRename || fd <= 2 || ++reads != failAt) return;
  const char* from = std::getenv("FAULT_RENAME_FROM");
  const char* to = std::getenv("FAULT_RENAME_TO");
  // The real rename: the interposed one would note the step and count a kill point.
  if (from != nullptr && to != nullptr) real.rename(from, to);
}

// Cuts the file `name` to `cut` bytes, or writes it anew with the bytes of `from` (its first
// `cut` only, when given), keeping its identity. Raw system calls, so that nothing of the change
// is counted or noted as the run's own.
void overwrite(const char* name, const char* from, const char* cut) {
  const unsigned long long kept = cut != nullptr ? std::strtoull(cut, nullptr, 10) : 0;
  int target = static_cast<int>(::syscall(SYS_openat, AT_FDCWD, name, O_WRONLY));
  if (target < 0) return;
  if (from == nullptr) {
    ::syscall(SYS_ftruncate, target, static_cast<off_t>(kept));
    ::syscall(SYS_close, target);
    return;
  }
  int source = static_cast<int>(::syscall(SYS_openat, AT_FDCWD, from, O_RDONLY));
  ::syscall(SYS_ftruncate, target, 0);
  unsigned long long left = cut != nullptr ? kept : ~0ull;
  static char block[1 << 16];  // one change at most per run
  while (source >= 0 && left > 0) {
    std::size_t size = left < sizeof block ? static_cast<std::size_t>(left) : sizeof block;
    long got = ::syscall(SYS_read, source, block, size);
    if (got <= 0) break;
    ::syscall(SYS_write, target, block, got);
    left -= static_cast<unsigned long long>(got);
  }
  if (source >= 0) ::syscall(SYS_close, source);
  ::syscall(SYS_close, target);
}

// The reads of the run wait while the file is changed in place, and the change waits for the
// reads under way, so that each read sees the old bytes or the new ones, never a file half
// written: a test can then tell every report of one version from one of two.
pthread_rwlock_t changeLock = PTHREAD_RWLOCK_INITIALIZER;

struct ReadBesideChange {
  ReadBesideChange() {
    if (kind == kOverwrite) pthread_rwlock_rdlock(&changeLock);
  }
  ~ReadBesideChange() {
    if (kind == kOverwrite) pthread_rwlock_unlock(&changeLock);
  }
};

// Changes an input file in place (FAULT_KIND=overwrite), on the thread of the Nth read, before
// it: the reads are counted as for rename.
void overwriteBeforeRead(int fd) {
  if (kind != kOverwrite || fd <= 2 || ++reads != failAt) return;
  const char* name = std::getenv("FAULT_OVERWRITE");
  if (name == nullptr) return;
  pthread_rwlock_wrlock(&changeLock);
  overwrite(name, std::getenv("FAULT_OVERWRITE_FROM"), std::getenv("FAULT_CUT"));
  pthread_rwlock_unlock(&changeLock);
}

// The disk space that the writes of files may still take (FAULT_SPACE); threads write at the
// same time, so each write takes its part atomically. Negative: no limit.
std::atomic<long long> spaceLeft{-1};

// Looked up before any call is counted, so that a lookup never meets a failure.
__attribute__((constructor)) void start() {
  real.read.get();
  real.write.get();
  real.close.get();
  real.open.get();
  real.open64.get();
  real.openat.get();
  real.openat64.get();
  real.unlink.get();
  real.unlinkat.get();
  real.remove.get();
  real.fsync.get();
  real.fdatasync.get();
  real.link.get();
  real.linkat.get();
  real.rename.get();
  real.renameat.get();
  real.localtime.get();
  real.localtime_r.get();
  real.newOptional.get();
  real.newArrayOptional.get();
  real.pthreadCreate.get();
  real.pthreadJoin.get();
  real.time.get();
  real.clockGettime.get();

  countFile = std::getenv("FAULT_COUNT");
  noteFile = std::getenv("FAULT_NOTE");
  linkTarget = std::getenv("FAULT_LINK_AFTER_UNLINK");
  stepsFile = std::getenv("FAULT_STEPS");
  message = std::getenv("FAULT_MESSAGE");
  aheadOnly = isOne(std::getenv("FAULT_AHEAD"));
  noTmpFile = isOne(std::getenv("FAULT_NO_TMPFILE"));
  overwriteStack = isOne(std::getenv("FAULT_OVERWRITE_STACK"));
  if (const char* hold = std::getenv("FAULT_HOLD_AHEAD")) holdAheadMilliseconds = std::atol(hold);
  if (const char* hold = std::getenv("FAULT_HOLD_MAIN")) holdMainMilliseconds = std::atol(hold);
  if (const char* number = std::getenv("FAULT_ERRNO")) flushErrno = std::atoi(number);
  if (const char* bytes = std::getenv("FAULT_SPACE")) spaceLeft = std::atoll(bytes);
  if (const char* seconds = std::getenv("FAULT_CLOCK")) {
    clockSet = true;
    clockSeconds = static_cast<std::time_t>(std::strtoll(seconds, nullptr, 10));
  }
  const char* name = std::getenv("FAULT_KIND");
  const char* at = std::getenv("FAULT_AT");
  if (name == nullptr || at == nullptr) return;
  failAt = std::strtoul(at, nullptr, 10);
  if (const char* run = std::getenv("FAULT_RUN")) failRun = std::strtoul(run, nullptr, 10);
  if (std::strcmp(name, "read") == 0) kind = kRead;
  if (std::strcmp(name, "malloc") == 0) kind = kMalloc;
  if (std::strcmp(name, "write") == 0) kind = kWrite;
  if (std::strcmp(name, "write-file") == 0) kind = kWriteFile;
  if (std::strcmp(name, "close") == 0) kind = kClose;
  if (std::strcmp(name, "open") == 0) kind = kOpen;
  if (std::strcmp(name, "thread") == 0) kind = kThread;
  if (std::strcmp(name, "flush-file") == 0) kind = kFlushFile;
  if (std::strcmp(name, "flush-directory") == 0) kind = kFlushDirectory;
  if (std::strcmp(name, "kill") == 0) kind = kKill;
  if (std::strcmp(name, "thread-memory") == 0) kind = kThreadMemory;
  if (std::strcmp(name, "rename") == 0) kind = kRename;
  if (std::strcmp(name, "overwrite") == 0) kind = kOverwrite;
}

__attribute__((destructor)) void finish() {
  if (countFile == nullptr) return;
  unsigned long counted = kind == kThreadMemory ? threadStartsCounted()
                          : kind == kRename     ? readsCounted()
                          : kind == kOverwrite  ? readsCounted()
                                                : calls;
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
  writeWhole(countFile, text, static_cast<std::size_t>(length));
}

// The mode argument of an open call, present when the flags create a file.
mode_t modeOf(int flags, va_list args) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE
             ? static_cast<mode_t>(va_arg(args, unsigned))
             : 0;
}

// Main's stack overwritten below its joins of threads (FAULT_OVERWRITE_STACK), counted so that
// another thread's write can wait for one after the thread's start, whose count it keeps.
constexpr std::size_t kOverwrittenStackBytes = 192 * 1024;
std::atomic<unsigned long> mainOverwrites{0};
thread_local unsigned long overwritesBeforeStart = 0;

// The start of a thread, with the count of main's overwrites then.
struct CountedStart {
  void* (*routine)(void*);
  void* argument;
  unsigned long overwrites;
};

void* startCounted(void* argument) {
  CountedStart start = *static_cast<CountedStart*>(argument);
  std::free(argument);
  overwritesBeforeStart = start.overwrites;
  return start.routine(start.argument);
}

// A block of the C library's own allocator, which no failure reaches.
void* allocateUncounted(std::size_t size) {
#ifdef FAULT_INJECTION_WITHOUT_MALLOC
  return std::malloc(size);
#else
  return __libc_malloc(size);
#endif
}

[[gnu::noinline]] void overwriteStackBelow() {
  char stack[kOverwrittenStackBytes];
  std::memset(stack, '#', sizeof stack);
  __asm__ volatile("" : : "r"(stack) : "memory");
}

// Before a join of main's thread.
void overwriteOnMain() {
  if (!overwriteStack || !onMainThread()) return;
  overwriteStackBelow();
  ++mainOverwrites;
}

// Before a write of a file on another thread: waits for an overwrite of main's since the
// thread's start, a second at most.
void awaitMainOverwrite(int fd) {
  if (!overwriteStack || fd <= 2 || onMainThread()) return;
  timespec millisecond{0, 1000000};
  for (int waited = 0; waited < 1000 && mainOverwrites.load() == overwritesBeforeStart; ++waited) {
    ::nanosleep(&millisecond, nullptr);
  }
}

// Waits for FAULT_HOLD_AHEAD, or `milliseconds`.
void hold(long milliseconds = holdAheadMilliseconds) {
  timespec time{milliseconds / 1000, milliseconds % 1000 * 1000000};
  ::nanosleep(&time, nullptr);
}

// Before an open: main's thread lets the other threads open theirs first (FAULT_HOLD_AHEAD,
// FAULT_HOLD_MAIN).
void waitOnMain(int flags) {
  if ((flags & O_ACCMODE) == O_RDONLY || !onMainThread()) return;
  if (holdAheadMilliseconds > 0) hold();
  if (holdMainMilliseconds > 0) hold(holdMainMilliseconds);
}

// After an open: a thread other than main's holds the descriptor it got (FAULT_HOLD_AHEAD).
void holdAhead(int fd) {
  if (fd >= 0 && holdAheadMilliseconds > 0 && !onMainThread()) hold();
}

// The open call that does not reach the system: an unnamed file where there are none, or the
// open that is to fail. Returns 0 when the call goes through.
int refusedOpen(const char* path, int flags) {
  if (noTmpFile && (flags & O_TMPFILE) == O_TMPFILE) return EOPNOTSUPP;
  if (!failsNow(kOpen)) return 0;
  writeNote(onMainThread() ? "main" : "ahead", path);
  return EMFILE;
}

// A flush that is to fail, with its error number, or 0; and the step it notes.
int refusedFlush(int fd) {
  struct stat info {};
  bool directory = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
  noteStep(directory ? "flush directory" : "flush file");
  if (message != nullptr && !directory) {
    ::syscall(SYS_write, 2, message, std::strlen(message));
    ::syscall(SYS_write, 2, "\n", 1);
  }
  return failsNow(directory ? kFlushDirectory : kFlushFile) ? flushErrno : 0;
}

// Links the given file under a name the run has just deleted, once.
void afterDeletion(int result, int directory, const char* path) {
  if (result != 0 || linkTarget == nullptr) return;
  const char* target = linkTarget;
  linkTarget = nullptr;
  real.linkat(AT_FDCWD, target, directory, path, 0);
}

}  // namespace

extern "C" {

ssize_t read(int fd, void* buffer, std::size_t count) {
  renameBeforeRead(fd);
  overwriteBeforeRead(fd);
  if (failsNow(kRead)) {
    noteDescriptor(fd);
    errno = EIO;
    return -1;
  }
  ReadBesideChange besideChange;
  return real.read(fd, buffer, count);
}

// Positional reads, as the readings in segments make them: they fail and count as read does.
extern "C++" {
template <typename RealRead, typename Offset>
ssize_t readAtOffset(RealRead realRead, int fd, void* buffer, std::size_t count, Offset offset) {
  renameBeforeRead(fd);
  overwriteBeforeRead(fd);
  if (failsNow(kRead)) {
    noteDescriptor(fd);
    errno = EIO;
    return -1;
  }
  ReadBesideChange besideChange;
  return realRead(fd, buffer, count, offset);
}
}

ssize_t pread(int fd, void* buffer, std::size_t count, off_t offset) {
  static auto realRead = next<ssize_t (*)(int, void*, std::size_t, off_t)>("pread");
  return readAtOffset(realRead, fd, buffer, count, offset);
}

ssize_t pread64(int fd, void* buffer, std::size_t count, off64_t offset) {
  static auto realRead = next<ssize_t (*)(int, void*, std::size_t, off64_t)>("pread64");
  return readAtOffset(realRead, fd, buffer, count, offset);
}

// How much of a write of `count` bytes to `fd` the disk takes.
std::size_t spaceFor(int fd, std::size_t count) {
  if (fd <= 2) return count;
  long long left = spaceLeft.load();
  long long taken;
  do {
    if (left < 0) return count;
    taken = std::min(left, static_cast<long long>(count));
  } while (!spaceLeft.compare_exchange_weak(left, left - taken));
  return static_cast<std::size_t>(taken);
}

ssize_t write(int fd, const void* buffer, std::size_t count) {
  awaitMainOverwrite(fd);
  killPoint();
  if (failsNow(kWrite) || (fd > 2 && failsNow(kWriteFile))) {
    noteDescriptor(fd, count);
    errno = ENOSPC;
    return -1;
  }
  std::size_t fits = spaceFor(fd, count);
  if (fits == 0 && count > 0) {
    errno = ENOSPC;
    return -1;
  }
  return real.write(fd, buffer, fits);
}

int close(int fd) {
  bool fails = failsNow(kClose);
  if (fails) noteDescriptor(fd);
  rememberClose(fd);
  int result = real.close(fd);  // the descriptor is gone either way, as on Linux
  if (!fails) return result;
  errno = EIO;
  return -1;
}

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = modeOf(flags, args);
  va_end(args);
  if (int error = refusedOpen(path, flags)) {
    errno = error;
    return -1;
  }
  waitOnMain(flags);
  int fd = real.open(path, flags, mode);
  rememberOpen(fd, path, flags);
  holdAhead(fd);
  return fd;
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = modeOf(flags, args);
  va_end(args);
  if (int error = refusedOpen(path, flags)) {
    errno = error;
    return -1;
  }
  waitOnMain(flags);
  int fd = real.open64(path, flags, mode);
  rememberOpen(fd, path, flags);
  holdAhead(fd);
  return fd;
}

int openat(int directory, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = modeOf(flags, args);
  va_end(args);
  if (int error = refusedOpen(path, flags)) {
    errno = error;
    return -1;
  }
  waitOnMain(flags);
  int fd = real.openat(directory, path, flags, mode);
  rememberOpen(fd, path, flags);
  holdAhead(fd);
  return fd;
}

int openat64(int directory, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = modeOf(flags, args);
  va_end(args);
  if (int error = refusedOpen(path, flags)) {
    errno = error;
    return -1;
  }
  waitOnMain(flags);
  int fd = real.openat64(directory, path, flags, mode);
  rememberOpen(fd, path, flags);
  holdAhead(fd);
  return fd;
}

int unlink(const char* path) {
  killPoint();
  noteStep("delete");
  int result = real.unlink(path);
  afterDeletion(result, AT_FDCWD, path);
  return result;
}

int unlinkat(int directory, const char* path, int flags) {
  killPoint();
  noteStep("delete");
  int result = real.unlinkat(directory, path, flags);
  afterDeletion(result, directory, path);
  return result;
}

int remove(const char* path) {
  noteStep("delete");
  int result = real.remove(path);
  afterDeletion(result, AT_FDCWD, path);
  return result;
}

int fsync(int fd) {
  killPoint();
  if (int error = refusedFlush(fd)) {
    errno = error;
    return -1;
  }
  return real.fsync(fd);
}

int fdatasync(int fd) {
  killPoint();
  if (int error = refusedFlush(fd)) {
    errno = error;
    return -1;
  }
  return real.fdatasync(fd);
}

int link(const char* from, const char* to) {
  killPoint();
  noteStep("name");
  return real.link(from, to);
}

int linkat(int fromDirectory, const char* from, int toDirectory, const char* to, int flags) {
  killPoint();
  noteStep("name");
  return real.linkat(fromDirectory, from, toDirectory, to, flags);
}

int rename(const char* from, const char* to) {
  killPoint();
  noteStep("name");
  return real.rename(from, to);
}

int renameat(int fromDirectory, const char* from, int toDirectory, const char* to) {
  killPoint();
  noteStep("name");
  return real.renameat(fromDirectory, from, toDirectory, to);
}

// A thread start fails (FAULT_KIND=thread), or one that goes through may arm the failure of its
// starter's next allocation (FAULT_KIND=thread-memory).
int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                   void* argument) {
  if (failsNow(kThread)) return EAGAIN;
  CountedStart* counted = nullptr;
  if (overwriteStack) {
    counted = static_cast<CountedStart*>(allocateUncounted(sizeof(CountedStart)));
    if (counted != nullptr) {
      *counted = {start, argument, mainOverwrites.load()};
      start = startCounted;
      argument = counted;
    }
  }
  int result = real.pthreadCreate(thread, attributes, start, argument);
  if (result == 0) noteThreadStart();
  if (result != 0) std::free(counted);
  return result;
}

int pthread_join(pthread_t thread, void** result) {
  overwriteOnMain();
  return real.pthreadJoin(thread, result);
}

std::time_t time(std::time_t* result) {
  if (!clockSet) return real.time(result);
  if (result != nullptr) *result = clockSeconds;
  return clockSeconds;
}

int clock_gettime(clockid_t clock, timespec* now) {
  if (!clockSet || clock != CLOCK_REALTIME) return real.clockGettime(clock, now);
  now->tv_sec = clockSeconds;
  now->tv_nsec = 0;
  return 0;
}

// A sanitizer build brings its own allocator, which must stay in charge of every block.
#ifndef FAULT_INJECTION_WITHOUT_MALLOC
void* malloc(std::size_t size) {
  if (allocationFailsAfterThreadStart()) {
    errno = ENOMEM;
    return nullptr;
  }
  if (failsNow(kMalloc)) {
    noteAllocation();
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(size);
}

// The clock and the nothrow allocations are marked, for the note of a failed allocation.
std::tm* localtime(const std::time_t* time) {
  ++inClock;
  std::tm* result = real.localtime(time);
  --inClock;
  return result;
}

std::tm* localtime_r(const std::time_t* time, std::tm* local) {
  ++inClock;
  std::tm* result = real.localtime_r(time, local);
  --inClock;
  return result;
}

// The program's main runs inside markedMain, which tells the run from what comes before and
// after it.
int __libc_start_main(MainFunction main, int argc, char** argv, void (*init)(), void (*fini)(),
                      void (*rtldFini)(), void* stackEnd) {
  using StartFunction =
      int (*)(MainFunction, int, char**, void (*)(), void (*)(), void (*)(), void*);
  programMain = main;
  auto realStart = next<StartFunction>("__libc_start_main");
  return realStart(markedMain, argc, argv, init, fini, rtldFini, stackEnd);
}
#endif

}  // extern "C"

#ifndef FAULT_INJECTION_WITHOUT_MALLOC
void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept {
  ++inOptional;
  void* block = real.newOptional(size, tag);
  --inOptional;
  return block;
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  ++inOptional;
  void* block = real.newArrayOptional(size, tag);
  --inOptional;
  return block;
}
#endif
