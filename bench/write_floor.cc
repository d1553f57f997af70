// The writing half of a range's I/O floor in bench/run.sh: writes files of the given names and
// sizes into a folder the least a safe writer can, each as a new temporary file that is fsynced
// and renamed into place, and then fsyncs the folder once. Only the number of bytes matters.
//
//   write_floor DIRECTORY NAME SIZE [NAME SIZE]...
//
// A NAME is a file name inside DIRECTORY; its temporary file is .NAME.floor.tmp beside it.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kBlockBytes = 256 * 1024;

// A file to write: its name inside the folder and its size in bytes.
struct Planned {
  std::string name;
  unsigned long long size;
};

// A block of text lines to write from, so that the files hold what a report might.
std::vector<char> textBlock() {
  std::vector<char> block(kBlockBytes);
  for (std::size_t i = 0; i < block.size(); ++i) {
    block[i] = i % 64 == 63 ? '\n' : static_cast<char>('0' + i % 10);
  }
  return block;
}

// The NAME SIZE pairs of the command line; false when one is not a name and a whole number.
bool parsePairs(int count, char** words, std::vector<Planned>& files) {
  if (count % 2 != 0) return false;
  for (int i = 0; i < count; i += 2) {
    const char* size = words[i + 1];
    char* end = nullptr;
    errno = 0;
    unsigned long long bytes = std::strtoull(size, &end, 10);
    if (words[i][0] == '\0' || std::strchr(words[i], '/') != nullptr || *size < '0' ||
        *size > '9' || *end != '\0' || errno != 0) {
      return false;
    }
    files.push_back({words[i], bytes});
  }
  return true;
}

// Writes `size` bytes from `block` to `fd`; false on a write error.
bool writeBytes(int fd, const std::vector<char>& block, unsigned long long size) {
  while (size > 0) {
    std::size_t chunk = size < block.size() ? static_cast<std::size_t>(size) : block.size();
    ssize_t wrote = ::write(fd, block.data(), chunk);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    size -= static_cast<unsigned long long>(wrote);
  }
  return true;
}

// Writes one file as a new temporary file, fsyncs it and renames it into place; false on any
// failure, with the reason on stderr.
bool writeInPlace(const std::string& directory, const Planned& file,
                  const std::vector<char>& block) {
  std::string path = directory + "/" + file.name;
  std::string temporary = directory + "/." + file.name + ".floor.tmp";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    std::perror(temporary.c_str());
    return false;
  }
  bool written = writeBytes(fd, block, file.size) && ::fsync(fd) == 0;
  bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
    std::perror(path.c_str());
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

// Fsyncs the folder, which makes its new names last; false on failure.
bool flushFolder(const std::string& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool flushed = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (!flushed) std::perror(directory.c_str());
  return flushed;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Planned> files;
  if (argc < 2 || !parsePairs(argc - 2, argv + 2, files)) {
    std::fprintf(stderr, "usage: write_floor DIRECTORY NAME SIZE [NAME SIZE]...\n");
    return 2;
  }
  std::string directory = argv[1];
  std::vector<char> block = textBlock();
  for (const Planned& file : files) {
    if (!writeInPlace(directory, file, block)) return 1;
  }
  return flushFolder(directory) ? 0 : 1;
}
