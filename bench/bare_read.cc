// The yardstick of the benchmark: reads the files named on the command line once each, from
// start to end, with read() calls of 256 KiB into one buffer, and does nothing else with the
// bytes. A run of the tool is timed against it over the bytes that the run must read. The
// buffer starts at a page boundary: on some processors a read into an address that is no
// multiple of 32 takes several times as long, which a careful reader avoids.
//
// With `--parts N` every file is cut into N parts of equal size, and all parts of all files
// are read at once, each on a thread of its own with pread() calls of 256 KiB: what a reading
// on many threads costs when nothing but the reading stands in its way.
//
//   bare_read [--parts N] FILE...
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kBlockBytes = 256 * 1024;

// Reads one file to its end; false when it cannot be opened or read.
bool readWhole(const char* path, char* buffer) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ssize_t got;
  while ((got = ::read(fd, buffer, kBlockBytes)) != 0) {
    if (got < 0 && errno != EINTR) {
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  return true;
}

// Reads the bytes [begin, end) of the open file `fd` by position; false on a read error.
bool readPart(int fd, off_t begin, off_t end) {
  char* buffer = static_cast<char*>(std::aligned_alloc(4096, kBlockBytes));
  if (buffer == nullptr) return false;
  bool read = true;
  for (off_t at = begin; at < end;) {
    std::size_t size = static_cast<std::size_t>(std::min<off_t>(end - at, kBlockBytes));
    ssize_t got = ::pread(fd, buffer, size, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      read = got == 0;
      break;
    }
    at += got;
  }
  std::free(buffer);
  return read;
}

// Reads all files at once, each in `parts` parts on threads of their own.
bool readInParts(int count, char** paths, long parts) {
  std::vector<int> files;
  std::vector<std::thread> threads;
  std::atomic<bool> failed{false};
  for (int i = 0; i < count; ++i) {
    int fd = ::open(paths[i], O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || ::fstat(fd, &info) != 0) {
      std::perror(paths[i]);
      failed = true;
      break;
    }
    files.push_back(fd);
    off_t part = (info.st_size + parts - 1) / parts;
    for (long k = 0; k < parts; ++k) {
      off_t begin = std::min<off_t>(k * part, info.st_size);
      off_t end = std::min<off_t>(begin + part, info.st_size);
      threads.emplace_back([fd, begin, end, &failed] {
        if (!readPart(fd, begin, end)) failed = true;
      });
    }
  }
  for (std::thread& thread : threads) thread.join();
  for (int fd : files) ::close(fd);
  return !failed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--parts") == 0) {
    long parts = std::strtol(argv[2], nullptr, 10);
    if (parts < 1) return 2;
    return readInParts(argc - 3, argv + 3, parts) ? 0 : 1;
  }
  char* buffer = static_cast<char*>(std::aligned_alloc(4096, kBlockBytes));
  if (buffer == nullptr) return 1;
  for (int i = 1; i < argc; ++i) {
    if (!readWhole(argv[i], buffer)) {
      std::perror(argv[i]);
      return 1;
    }
  }
  std::free(buffer);
  return 0;
}
