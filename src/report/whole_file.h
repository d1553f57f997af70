// The files written beside the report: their complete bytes written the way the report is,
// where no reader sees them, flushed, and named only once complete, replacing an older one.
#pragma once

#include <string_view>

namespace stockscreen {

// Deletes an older entry of the name `path` (a link itself, never what it points to), then
// writes `bytes` as a new file of that name. False when any step failed; nothing of the new
// file is left then.
bool writeWholeFile(const char* path, std::string_view bytes);

}  // namespace stockscreen
