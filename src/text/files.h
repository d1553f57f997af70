// The existence test of the file names a run uses: any entry of the name counts, a file, a
// directory or a symbolic link that points nowhere.
#pragma once

namespace stockscreen {

bool fileExists(const char* path);

}  // namespace stockscreen
