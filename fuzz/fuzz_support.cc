/*
 * Gives the fuzz targets files on disk: the directory is made once, under TMPDIR or else /tmp, and
 * each write replaces the file of that name.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <fstream>

namespace stockscreen::fuzz {

const std::string& scratchDirectory() {
  static const std::string path = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/stockscreen-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) fail("mkdtemp");
    return pattern;
  }();
  return path;
}

std::string writeScratchFile(const std::string& name, const std::string& bytes) {
  std::string path = scratchDirectory() + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so a failed flush still shows in good() below.
  out.close();
  check(out.good(), "cannot write a scratch file");
  return path;
}

}  // namespace stockscreen::fuzz
