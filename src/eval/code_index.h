// An index of the stock rows by code, built once per run: it tells for a quote's code the
// first stock row with that code, and for every row the first row sharing its code, so that a
// quote is matched once however often its code is listed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "eval/stock_table.h"

namespace stockscreen {

class CodeIndex {
 public:
  static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);

  // Indexes the codes of `stocks`, which must outlive the index and stay where they are, as
  // the rows of a vector do when the vector is moved.
  explicit CodeIndex(std::span<const StockRow> stocks);
  CodeIndex() = default;  // an index of no rows

  // The first stock row whose code equals `code` byte for byte, or kNoRow.
  std::size_t find(std::string_view code) const;

  // As find, but compares first with the code of row `next`, which becomes the row after the
  // one whose code matched. A day's quotes mostly follow one order, often the stock list's, so
  // a run of them in that order is matched without hashing.
  std::size_t findFrom(std::size_t& next, std::string_view code) const;

  // The first stock row with the same code as `row`.
  std::size_t firstRowOf(std::size_t row) const { return firstRows_[row]; }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::size_t rowPlusOne = 0;  // zero for an empty slot
  };

  // The position of the slot that holds `code`, or of the empty one where it would go.
  std::size_t slotFor(std::string_view code, std::uint64_t hash) const;

  std::span<const StockRow> stocks_;
  std::vector<Slot> slots_;  // open addressing, a power of two at least twice the rows, or none
  std::vector<std::size_t> firstRows_;
};

}  // namespace stockscreen
