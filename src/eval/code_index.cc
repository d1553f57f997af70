// Open addressing with linear probing over a table at most half full; each slot keeps the
// code's 64-bit hash, so a probe compares texts only when the hashes agree.
#include "eval/code_index.h"

#include <algorithm>
#include <cstring>

#include "platform/prefetch.h"

namespace stockscreen {

namespace {

std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  return x ^ (x >> 33);
}

// Stock codes are short: they are hashed eight bytes at a time.
std::uint64_t hashCode(std::string_view code) {
  std::uint64_t hash = mix(code.size());
  std::size_t i = 0;
  for (; i + 8 <= code.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, code.data() + i, 8);
    hash = mix(hash ^ word);
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, code.data() + i, code.size() - i);
  return mix(hash ^ tail);
}

std::size_t slotCountFor(std::size_t rows) {
  std::size_t count = 16;
  while (count < 2 * rows) count *= 2;
  return count;
}

}  // namespace

// The codes are hashed kHashesAhead rows ahead of their insertion, and their first slots asked
// for early, since a large index is larger than the processor's caches.
CodeIndex::CodeIndex(std::span<const StockRow> stocks)
    : stocks_(stocks), slots_(slotCountFor(stocks.size())), firstRows_(stocks.size()) {
  constexpr std::size_t kHashesAhead = 16;
  std::uint64_t hashes[kHashesAhead];
  const std::size_t mask = slots_.size() - 1;
  auto hashAhead = [&](std::size_t row) {
    std::uint64_t hash = hashCode(stocks[row].code);
    hashes[row % kHashesAhead] = hash;
    platform::prefetchForReading(&slots_[static_cast<std::size_t>(hash) & mask]);
  };
  for (std::size_t row = 0; row < std::min(kHashesAhead, stocks.size()); ++row) hashAhead(row);
  for (std::size_t row = 0; row < stocks.size(); ++row) {
    std::uint64_t hash = hashes[row % kHashesAhead];
    if (row + kHashesAhead < stocks.size()) hashAhead(row + kHashesAhead);
    Slot& slot = slots_[slotFor(stocks[row].code, hash)];
    if (slot.rowPlusOne == 0) slot = Slot{hash, row + 1};
    firstRows_[row] = slot.rowPlusOne - 1;
  }
}

std::size_t CodeIndex::slotFor(std::string_view code, std::uint64_t hash) const {
  std::size_t mask = slots_.size() - 1;
  for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.rowPlusOne == 0) return i;
    if (slot.hash == hash && stocks_[slot.rowPlusOne - 1].code == code) return i;
  }
}

std::size_t CodeIndex::findFrom(std::size_t& next, std::string_view code) const {
  if (next < stocks_.size() && stocks_[next].code == code) return firstRows_[next++];
  std::size_t row = find(code);
  if (row != kNoRow) next = row + 1;
  return row;
}

// An empty slot's zero gives kNoRow.
std::size_t CodeIndex::find(std::string_view code) const {
  if (slots_.empty()) return kNoRow;
  return slots_[slotFor(code, hashCode(code))].rowPlusOne - 1;
}

}  // namespace stockscreen
