#include "test_files.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace stockscreen::testing {

namespace fs = std::filesystem;

// A new folder is made under a random name until one is free; creating a folder is atomic, so
// two tests never share one.
TempDir::TempDir() {
  fs::path base = fs::temp_directory_path();
  std::random_device seed;
  std::mt19937_64 random(seed() ^ static_cast<std::uint64_t>(
                                      std::chrono::steady_clock::now().time_since_epoch().count()));
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = base / ("stockscreen-test-" + std::to_string(random() % 1000000000000));
    std::error_code error;
    if (fs::create_directory(candidate, error)) {
      fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace, error);
      path_ = candidate.string();
      return;
    }
    if (error) throw std::runtime_error("cannot create a folder in " + base.string());
  }
  throw std::runtime_error("no free folder name in " + base.string());
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests may leave read-only folders and files behind; make them writable before removing
  // (on Windows a read-only file cannot be removed).
  for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
    if (entry.is_symlink(ignored)) continue;
    fs::perms writable =
        entry.is_directory(ignored) ? fs::perms::owner_all : fs::perms::owner_write;
    fs::permissions(entry.path(), writable, fs::perm_options::add, ignored);
  }
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string withCrLf(const std::string& text) {
  std::string converted;
  for (char c : text) {
    if (c == '\n') converted += '\r';
    converted += c;
  }
  return converted;
}

}  // namespace stockscreen::testing
