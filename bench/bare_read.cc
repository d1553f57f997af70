// The yardstick of the benchmark: reads the files named on the command line once each, from
// start to end, with read() calls of 256 KiB into one buffer, and does nothing else with the
// bytes. A run of the tool is timed against it over the bytes that the run must read. The
// buffer starts at a page boundary: on some processors a read into an address that is no
// multiple of 32 takes several times as long, which a careful reader avoids.
//
//   bare_read FILE...
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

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

}  // namespace

int main(int argc, char** argv) {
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
