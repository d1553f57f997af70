// A reading of an input file that is of one version of it. A downloader that overwrites a file
// (curl -o, wget -O) truncates it and writes it anew while a run may be reading it; such a file
// changed under a reading is read once more from its start, as it is then, so that no reading
// joins bytes of two versions. Only the file's size and modification time tell its versions.
#pragma once

#include "input/read_result.h"
#include "platform/platform.h"
#include "text/line_reader.h"

namespace stockscreen {

// Reads the open file of `reader` with `read(begun)`, a ReadResult, `begun` the version of the
// file as that reading began: it counts when the file is still that version as it ends. One
// changed meanwhile (its size or modification time, or cut before that size, which reads as a
// read error) is read once more, as it is then; one that changes under that reading too cannot
// be read. Each reading starts from the reader rewound, and `read` starts its results afresh. A
// file of another kind (a pipe) is read once: its bytes come once, as they are written.
template <typename Read>
ReadResult readOneVersion(LineReader& reader, Read read) {
  for (int reading = 0; reading < 2; ++reading) {
    const platform::FileVersion begun = platform::versionOf(reader.handle());
    if (!begun.regular) return read(begun);
    if (!reader.rewind(begun.size)) return ReadResult::cannotRead;
    ReadResult result = read(begun);
    if (platform::sameVersion(begun, platform::versionOf(reader.handle()))) return result;
  }
  return ReadResult::cannotRead;
}

}  // namespace stockscreen
