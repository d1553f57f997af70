/*
 * Replaces a file by deleting the old entry, then creating, filling and publishing a new one.
 */
#include "report/whole_file.h"

#include "platform/platform.h"

namespace stockscreen {

bool writeWholeFile(const char* path, std::string_view bytes) {
  // A failure after this deletion does not bring the older file back.
  if (platform::entryExists(path) && platform::deleteFile(path) != 0) return false;
  platform::NewFile file;
  if (!platform::createNewFile(path, file)) return false;
  if (!platform::writeAll(file.handle, bytes.data(), bytes.size())) {
    platform::discardNewFile(file);
    return false;
  }
  return platform::publishNewFile(file, path);
}

}  // namespace stockscreen
