/*
 * Works out, in plain passes over the bytes, what a quote file holds. slowLines cuts the bytes
 * into reads, the SlowQuoteFile constructor splits those after the header with slowFields, and the
 * three readings scan the fields, taking field 2 as the date through slowWholeNumber.
 */
#include "slow_reading.h"

#include <algorithm>

namespace stockscreen::testing {

std::vector<std::string> slowLines(std::string bytes) {
  if (!bytes.empty() && bytes.back() == 26) bytes.pop_back();
  std::string stream;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Only the CR right before an LF goes, so CR CR LF keeps its first CR.
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    stream += bytes[i];
  }
  std::vector<std::string> lines;
  std::string read;
  for (char c : stream) {
    read += c;
    if (c == '\n' || read.size() == 127) {
      // A zero byte cuts the text, but the bytes after it still count towards the 127.
      lines.push_back(read.substr(0, read.find('\0')));
      read.clear();
    }
  }
  if (!read.empty()) lines.push_back(read.substr(0, read.find('\0')));
  return lines;
}

std::vector<std::string> slowFields(const std::string& text, char delimiter) {
  std::vector<std::string> fields;
  std::string field;
  // The added delimiter pushes out the last field. Dropped empty fields move later ones up: "a,,b"
  // has "b" at index 1.
  for (char c : text + delimiter) {
    if (c != delimiter) {
      field += c;
    } else if (!field.empty()) {
      fields.push_back(field);
      field.clear();
    }
  }
  return fields;
}

std::uint32_t slowWholeNumber(const std::string& text) {
  std::size_t i = text.find_first_not_of(" \t\n\v\f\r");
  if (i == std::string::npos) return 0;
  bool negative = text[i] == '-';
  if (text[i] == '-' || text[i] == '+') ++i;
  std::uint64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Reducing after each digit keeps the product within 64 bits; "4294967297" ends as 1.
    value = (value * 10 + static_cast<std::uint64_t>(text[i] - '0')) % 4294967296u;
  }
  // "-1" gives 4294967295; the outer remainder turns the 4294967296 of "-0" back into 0.
  return static_cast<std::uint32_t>(negative ? (4294967296u - value) % 4294967296u : value);
}

SlowQuoteFile::SlowQuoteFile(const std::string& bytes) : lines(slowLines(bytes)) {
  for (std::size_t i = 1; i < lines.size(); ++i) body.push_back(slowFields(lines[i], ','));
}

std::uint32_t slowLargestIndexDate(const SlowQuoteFile& file) {
  std::uint32_t largest = 0;
  for (const auto& f : file.body) {
    if (f.size() >= 3 && f[0] == "AEX") largest = std::max(largest, slowWholeNumber(f[2]));
  }
  return largest;
}

// Takes the first match in file order, not the smallest date: from 5, dates 9 and 7 give 9.
std::optional<std::uint32_t> slowIndexDateFrom(const SlowQuoteFile& file, std::uint32_t from) {
  for (const auto& f : file.body) {
    if (f.size() >= 3 && f[0] == "AEX" && slowWholeNumber(f[2]) >= from) {
      return slowWholeNumber(f[2]);
    }
  }
  return std::nullopt;
}

// Keeps file order and duplicates, index rows included.
std::vector<std::pair<std::string, std::string>> slowQuotesOfDate(const SlowQuoteFile& file,
                                                                  std::uint32_t date) {
  std::vector<std::pair<std::string, std::string>> quotes;
  for (const auto& f : file.body) {
    if (f.size() >= 7 && slowWholeNumber(f[2]) == date) quotes.emplace_back(f[0], f[6]);
  }
  return quotes;
}

// Building the SlowQuoteFile selects the other overload; passing the bytes on would call this one
// again.
std::uint32_t slowLargestIndexDate(const std::string& bytes) {
  return slowLargestIndexDate(SlowQuoteFile(bytes));
}

std::optional<std::uint32_t> slowIndexDateFrom(const std::string& bytes, std::uint32_t from) {
  return slowIndexDateFrom(SlowQuoteFile(bytes), from);
}

std::vector<std::pair<std::string, std::string>> slowQuotesOfDate(const std::string& bytes,
                                                                  std::uint32_t date) {
  return slowQuotesOfDate(SlowQuoteFile(bytes), date);
}

}  // namespace stockscreen::testing
