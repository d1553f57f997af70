// The messages that more than one phase of a day or of a range prints, each spelled here once:
// a file that is missing, cannot be opened, read or written, a file beside the report being
// created, and memory that ran out. Each prints on a day's console or on the run's own.
#pragma once

#include <string>

namespace stockscreen::message {

template <typename Console>
void fileMissing(Console& console, const std::string& name) {
  console.print("Error: file %s does not exist\n", name.c_str());
}

template <typename Console>
void cannotOpen(Console& console, const std::string& name) {
  console.print("Error: cannot open file %s\n", name.c_str());
}

template <typename Console>
void cannotRead(Console& console, const std::string& name) {
  console.print("Error: cannot read file %s\n", name.c_str());
}

template <typename Console>
void cannotWrite(Console& console, const std::string& name) {
  console.print("Error: cannot write file %s\n", name.c_str());
}

// A file beside the report, or a range's follow-up file; the report's own line stands apart.
template <typename Console>
void beingCreated(Console& console, const std::string& name) {
  console.print("File %s is being created\n", name.c_str());
}

// Memory that ran out up to the reference trading day, or in a range before its days.
template <typename Console>
void cannotAllocate(Console& console) {
  console.print("Error: cannot allocate enough memory\n");
}

// Memory that ran out from the stock list on. The one-l spelling is the tool's own text for the
// stock phases, kept on purpose: scripts tell the two allocation failures apart by it.
template <typename Console>
void cannotAlocate(Console& console) {
  console.print("Error: cannot alocate enough memory\n");
}

}  // namespace stockscreen::message
