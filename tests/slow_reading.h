// Deliberately simple readings of the input files, written only for the tests: each rule is
// applied in its own pass over whole strings, so that the fast readers can be held against them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace stockscreen::testing {

// The reads of a file: drop a final Ctrl-Z, turn each CR LF into LF, cut a read after an LF or
// at 127 bytes, and end each read's text at its first zero byte.
std::vector<std::string> slowLines(std::string bytes);

// The fields of a text split at `delimiter`, empty ones dropped.
std::vector<std::string> slowFields(const std::string& text, char delimiter);

// Whole-number conversion with 32-bit wrap-around.
std::uint32_t slowWholeNumber(const std::string& text);

// A quote file's lines, and those after the header split into fields: read once for the
// readings below, which a test may ask many times of one file.
struct SlowQuoteFile {
  explicit SlowQuoteFile(const std::string& bytes);
  std::vector<std::string> lines;
  std::vector<std::vector<std::string>> body;
};

// The three quote file readings, of a file read once or over the bytes of a whole file.
std::uint32_t slowLargestIndexDate(const SlowQuoteFile& file);
std::optional<std::uint32_t> slowIndexDateFrom(const SlowQuoteFile& file, std::uint32_t from);
std::vector<std::pair<std::string, std::string>> slowQuotesOfDate(const SlowQuoteFile& file,
                                                                  std::uint32_t date);
std::uint32_t slowLargestIndexDate(const std::string& bytes);
std::optional<std::uint32_t> slowIndexDateFrom(const std::string& bytes, std::uint32_t from);
std::vector<std::pair<std::string, std::string>> slowQuotesOfDate(const std::string& bytes,
                                                                  std::uint32_t date);

}  // namespace stockscreen::testing
