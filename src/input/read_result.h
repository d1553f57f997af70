// What came of a reading of an input file, the one result type of the readings and of their
// opening: done (the file opened, or read to its end), or it could not be opened, or not be
// read. Running out of memory is no result but std::bad_alloc, since its message depends on
// the phase.
#pragma once

namespace stockscreen {

// clang-format 14 cannot lay out an attribute between "enum class" and the name.
// clang-format off
enum class [[nodiscard]] ReadResult { done, cannotOpen, cannotRead };
// clang-format on

// The result of a reading that got to the end of its file or did not.
inline ReadResult readResultOf(bool complete) {
  return complete ? ReadResult::done : ReadResult::cannotRead;
}

}  // namespace stockscreen
