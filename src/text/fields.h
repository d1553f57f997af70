// Field splitting of a line: a field is a maximal run of bytes other than the delimiter, so
// delimiters at the start and runs of them separate nothing. The line end is an ordinary byte
// and stays part of the last field.
#pragma once

#include <string_view>

namespace stockscreen {

// Walks the fields of one text from left to right.
class FieldSplitter {
 public:
  FieldSplitter(std::string_view text, char delimiter)
      : pos_(text.data()), end_(text.data() + text.size()), delimiter_(delimiter) {}

  // Stores the next field in `field` and returns true, or returns false when none is left.
  bool next(std::string_view& field) {
    while (pos_ != end_ && *pos_ == delimiter_) ++pos_;
    if (pos_ == end_) return false;
    const char* start = pos_;
    while (pos_ != end_ && *pos_ != delimiter_) ++pos_;
    field = std::string_view(start, static_cast<std::size_t>(pos_ - start));
    return true;
  }

  // Passes over `count` fields; returns false when fewer are left.
  bool skip(int count) {
    std::string_view ignored;
    for (int i = 0; i < count; ++i) {
      if (!next(ignored)) return false;
    }
    return true;
  }

 private:
  const char* pos_;
  const char* end_;
  char delimiter_;
};

}  // namespace stockscreen
