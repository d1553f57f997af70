/*
 * Reports whether lstat succeeds; any failure, whatever its cause, reads as absent.
 */
#include "text/files.h"

#include <sys/stat.h>

namespace stockscreen {

bool fileExists(const char* path) {
  struct stat info;
  return ::lstat(path, &info) == 0;
}

}  // namespace stockscreen
