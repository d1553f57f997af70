// Temporary directories and whole-file helpers for the tests.
#pragma once

#include <string>

namespace stockscreen::testing {

// A fresh directory in the system's temporary folder ($TMPDIR or /tmp on POSIX systems, %TEMP%
// on Windows), removed with its contents on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);

// The text with every LF written as CR LF, as the tool writes the console and the report.
std::string withCrLf(const std::string& text);

}  // namespace stockscreen::testing
