// The byte scans of this build (SSE2, NEON, or the scalar ones where neither is built) against
// their scalar twins, and the date word helpers against plain references. Every block lies at
// the very end of its allocation, so that a sanitizer build reports a read past it, or right
// before a page that may not be read, which stops any build (a sanitizer does not see every
// vector load).
#include "platform/scan_kernels.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace stockscreen::kernels {
namespace {

// One LF mask covers this many bytes, a bit for each in a 64-bit word. It must stay a multiple of
// kCommaBytes, or the steps in sameMasks would read past the block.
constexpr std::size_t kBlockBytes = 64;
constexpr std::size_t kCommaBytes = 16;

// `size` bytes that end where their allocation ends, starting `offset` bytes into it, so that
// the blocks take every alignment.
class TailBlock {
 public:
  // The bytes start out uninitialised, so a test fills the block before it scans. With size 64 and
  // offset 5 the allocation has 69 bytes and the block is its bytes 5 to 68.
  TailBlock(std::size_t size, std::size_t offset)
      : storage_(new char[size + offset]), block_(storage_.get() + offset) {}
  char* data() { return block_; }

 private:
  // Declared before block_ because members are initialised in that order and block_ is computed
  // from storage_.get().
  std::unique_ptr<char[]> storage_;
  char* block_;
};

// `size` bytes right before a page that may not be read.
class GuardedBlock {
 public:
  // Maps two pages, takes all access from the second and puts the block at the end of the first.
  // With pages of 4096 bytes and a size of 64 the block is bytes 4032 to 4095, and reading byte
  // 4096 faults. The size may be at most one page, or the block would start before the mapping.
  explicit GuardedBlock(std::size_t size) {
#ifdef _WIN32
    SYSTEM_INFO system;
    ::GetSystemInfo(&system);
    page_ = system.dwPageSize;
    pages_ = static_cast<char*>(
        ::VirtualAlloc(nullptr, 2 * page_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    // VirtualProtect fails without a place to store the old protection, so this is passed although
    // its value is not used.
    DWORD previous;
    if (pages_ == nullptr || !::VirtualProtect(pages_ + page_, page_, PAGE_NOACCESS, &previous)) {
      throw std::runtime_error("no guard page");
    }
#else
    page_ = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    void* pages =
        ::mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED, which is not null.
    if (pages == MAP_FAILED) throw std::runtime_error("no pages");
    pages_ = static_cast<char*>(pages);
    if (::mprotect(pages_ + page_, page_, PROT_NONE) != 0) throw std::runtime_error("no guard");
#endif
    block_ = pages_ + page_ - size;
  }
  ~GuardedBlock() {
#ifdef _WIN32
    ::VirtualFree(pages_, 0, MEM_RELEASE);
#else
    ::munmap(pages_, 2 * page_);
#endif
  }
  // The destructor releases the pages, so a copy would release the same ones a second time.
  GuardedBlock(const GuardedBlock&) = delete;
  GuardedBlock& operator=(const GuardedBlock&) = delete;
  char* data() { return block_; }

 private:
  std::size_t page_;
  char* pages_;
  char* block_;
};

std::string hexOf(const char* p, std::size_t size) {
  std::string text;
  // Two hex digits, a space and the terminating null.
  char byte[4];
  for (std::size_t i = 0; i < size; ++i) {
    // Without the cast a negative char would be widened with its sign: 0x8a would become ffffff8a
    // and be cut to fit the buffer.
    std::snprintf(byte, sizeof byte, "%02x ", static_cast<unsigned char>(p[i]));
    text += byte;
  }
  return text;
}

// Both LF masks of the 64 bytes at p, and both comma masks of the 16 bytes at each multiple
// of 16 in them.
::testing::AssertionResult sameMasks(const char* p) {
  if (lineFeedMask(p) != scalar::lineFeedMask(p)) {
    return ::testing::AssertionFailure()
           << "LF mask " << std::hex << lineFeedMask(p) << " instead of " << scalar::lineFeedMask(p)
           << " for " << hexOf(p, kBlockBytes);
  }
  // The steps are 0, 16, 32 and 48, so the last comma scan ends at byte 63, the end of the block,
  // just as the LF scan does.
  for (std::size_t at = 0; at < kBlockBytes; at += kCommaBytes) {
    if (commaMask16(p + at) != scalar::commaMask16(p + at)) {
      return ::testing::AssertionFailure()
             << "comma mask " << std::hex << commaMask16(p + at) << " instead of "
             << scalar::commaMask16(p + at) << " for " << hexOf(p + at, kCommaBytes);
    }
  }
  return ::testing::AssertionSuccess();
}

// The bytes of the blocks: uniform ones, and ones thick with LFs and commas and their
// neighbours with the high bit set.
char randomByte(std::mt19937& random) {
  // 0x8a and 0xac are LF (0x0a) and comma (0x2c) plus 0x80, so a scan that ignores the high bit
  // gives a wrong mask. LF and comma stand twice to be drawn more often.
  static constexpr char kDense[] = {'\n', ',', '\n', ',', '\r', '0', '\x8a', '\xac'};
  std::uint32_t pick = random();
  // The lowest bit chooses between the two kinds and bits 8 to 15 give the byte, so the choice
  // does not skew the value.
  if (pick % 2 == 0) return static_cast<char>(pick >> 8);
  return kDense[(pick >> 8) % sizeof kDense];
}

TEST(ScanKernels, TheBuildUsesTheVectorKindOfItsProcessor) {
#if defined(__aarch64__)
  EXPECT_STREQ(detail::kVectorKind, "NEON");
#elif defined(__SSE2__)
  EXPECT_STREQ(detail::kVectorKind, "SSE2");
#else
  EXPECT_STREQ(detail::kVectorKind, "scalar");
#endif
  // Puts the kind into the test report, where it shows which scans a run has covered.
  RecordProperty("vector_kind", detail::kVectorKind);
}

TEST(ScanKernels, MasksMatchTheScalarOnesOnRandomBlocks) {
  // A fixed seed gives the same blocks in every run, so a failure can be repeated.
  std::mt19937 random(2026);
  for (int round = 0; round < 200'000; ++round) {
    TailBlock block(kBlockBytes, static_cast<std::size_t>(round) % 16);
    for (std::size_t i = 0; i < kBlockBytes; ++i) block.data()[i] = randomByte(random);
    ASSERT_TRUE(sameMasks(block.data()));
  }
}

TEST(ScanKernels, MasksMatchTheScalarOnesForEveryByteValueAtEveryPosition) {
  // Backgrounds of no match, of all matches, and of near misses on either side.
  const char backgrounds[] = {'\0', 'a', '\n', ',', '\x8a', '\xac', '\xff', '\x0b', '\x2d'};
  TailBlock block(kBlockBytes, 0);
  for (char background : backgrounds) {
    for (std::size_t position = 0; position < kBlockBytes; ++position) {
      for (int value = 0; value < 256; ++value) {
        // The whole block is reset each time, so that only the byte at this position differs from
        // the background.
        std::memset(block.data(), background, kBlockBytes);
        block.data()[position] = static_cast<char>(value);
        ASSERT_TRUE(sameMasks(block.data())) << "position " << position << ", value " << value;
      }
    }
  }
}

TEST(ScanKernels, MasksOfBlocksEndingTheirAllocationAtEveryAlignment) {
  std::mt19937 random(64);
  for (std::size_t offset = 0; offset < 16; ++offset) {
    // The commas get an allocation of their own, since in the 64-byte block only the last of the
    // four comma scans reaches the end.
    TailBlock lines(kBlockBytes, offset), commas(kCommaBytes, offset);
    for (int round = 0; round < 100; ++round) {
      for (std::size_t i = 0; i < kBlockBytes; ++i) lines.data()[i] = randomByte(random);
      for (std::size_t i = 0; i < kCommaBytes; ++i) commas.data()[i] = randomByte(random);
      ASSERT_TRUE(sameMasks(lines.data()));
      ASSERT_EQ(commaMask16(commas.data()), scalar::commaMask16(commas.data()))
          << hexOf(commas.data(), kCommaBytes);
    }
  }
}

TEST(ScanKernels, MasksOfPlainQuoteLines) {
  const std::string text =
      "AEX,I,20261218,912.35\nNZOLIE,D,20261218,45.60,46.00,45.10,45.60,1200\r\n"
      "DELTA,D,20261218,12.125,12.2,12,12.125,300\n\n\n,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,\n";
  // The two checks after the loop scan the text itself, which needs at least one whole block.
  ASSERT_GE(text.size(), kBlockBytes);
  for (std::size_t at = 0; at + kBlockBytes <= text.size(); ++at) {
    TailBlock block(kBlockBytes, at % 16);
    std::memcpy(block.data(), text.data() + at, kBlockBytes);
    ASSERT_TRUE(sameMasks(block.data()));
  }
  // "AEX,I,20261218,912.35" has 21 characters, so its LF is byte 21. The next LF is byte 69,
  // outside the 64 bytes.
  EXPECT_EQ(scalar::lineFeedMask(text.data()), std::uint64_t{1} << 21);
  EXPECT_EQ(scalar::commaMask16(text.data()), (1u << 3) | (1u << 5) | (1u << 14));
}

TEST(ScanKernels, LowestBitIsThePlaceOfTheLowestSetBit) {
  for (int place = 0; place < 64; ++place) {
    std::uint64_t bit = std::uint64_t{1} << place;
    EXPECT_EQ(lowestBit(bit), place);
    // With every bit from the place upwards set, a search from the wrong end would give 63.
    EXPECT_EQ(lowestBit(~std::uint64_t{0} << place), place);
    EXPECT_EQ(lowestBit(bit | std::uint64_t{1} << 63), place);
  }
}

std::uint64_t plainBigEndian(const unsigned char* bytes) {
  std::uint64_t word = 0;
  // The first byte is shifted by 56 bits and the last by 0. Each has its own eight bits, so the
  // sum never carries.
  for (int i = 0; i < 8; ++i) word += std::uint64_t{bytes[i]} << (8 * (7 - i));
  return word;
}

TEST(ScanKernels, LoadBigEndian64ReadsTheFirstByteAsTheHighest) {
  std::mt19937 random(8);
  for (int round = 0; round < 100'000; ++round) {
    TailBlock block(8, static_cast<std::size_t>(round) % 8);
    for (int i = 0; i < 8; ++i) block.data()[i] = static_cast<char>(random());
    ASSERT_EQ(loadBigEndian64(block.data()),
              plainBigEndian(reinterpret_cast<const unsigned char*>(block.data())))
        << hexOf(block.data(), 8);
  }
  EXPECT_EQ(loadBigEndian64("\x01\x02\x03\x04\x05\x06\x07\x08"), 0x0102030405060708u);
  // Bytes with the high bit set at both ends show that no sign spreads into the other bytes.
  EXPECT_EQ(loadBigEndian64("\xff\x00\x00\x00\x00\x00\x00\x80"), 0xff00000000000080u);
}

TEST(ScanKernels, LoadBigEndian64OrdersDatesLikeTheirText) {
  std::mt19937 random(20261218);
  char a[9], b[9];
  for (int round = 0; round < 100'000; ++round) {
    // The remainder has at most eight digits and is padded with zeros, 5 becoming "00000005", so
    // the text always fills the eight bytes that are loaded.
    std::snprintf(a, sizeof a, "%08u", static_cast<unsigned>(random() % 100'000'000));
    std::snprintf(b, sizeof b, "%08u", static_cast<unsigned>(random() % 100'000'000));
    // strcmp compares bytes as unsigned values and the first difference decides, which is also how
    // two big-endian words compare.
    int text = std::strcmp(a, b);
    std::uint64_t wa = loadBigEndian64(a), wb = loadBigEndian64(b);
    ASSERT_EQ(text < 0, wa < wb) << a << " " << b;
    ASSERT_EQ(text == 0, wa == wb) << a << " " << b;
  }
}

bool plainEightDigits(const unsigned char* bytes) {
  for (int i = 0; i < 8; ++i) {
    if (bytes[i] < '0' || bytes[i] > '9') return false;
  }
  return true;
}

// The eight bytes tested in both byte orders.
::testing::AssertionResult sameDigitTest(const unsigned char* bytes) {
  std::uint64_t native;
  // Copied rather than read through a cast pointer, because the bytes need not be aligned for a
  // 64-bit word.
  std::memcpy(&native, bytes, 8);
  bool expected = plainEightDigits(bytes);
  std::uint64_t big = loadBigEndian64(reinterpret_cast<const char*>(bytes));
  // Whether all eight bytes are digits does not depend on their order. On a little-endian
  // processor the two words are mirror images, so a carry or borrow between bytes runs the
  // opposite way through the text.
  if (isEightDigits(big) == expected && isEightDigits(native) == expected) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "not " << expected << " for " << hexOf(reinterpret_cast<const char*>(bytes), 8);
}

TEST(ScanKernels, IsEightDigitsForEveryByteValueAtEveryPosition) {
  std::mt19937 random(10);
  unsigned char bytes[8];
  for (int position = 0; position < 8; ++position) {
    for (int value = 0; value < 256; ++value) {
      for (int round = 0; round < 4; ++round) {
        // All eight bytes become digits again before one is replaced, so the expected answer is
        // true just when the value is itself a digit, 0x30 to 0x39.
        for (unsigned char& byte : bytes) byte = static_cast<unsigned char>('0' + random() % 10);
        bytes[position] = static_cast<unsigned char>(value);
        ASSERT_TRUE(sameDigitTest(bytes));
      }
    }
  }
}

TEST(ScanKernels, IsEightDigitsForTwoBytesNearTheDigitsAtEveryPairOfPositions) {
  // Bytes that make the subtraction borrow or the addition carry into the next byte.
  const unsigned char edges[] = {0x00, 0x2f, 0x30, 0x39, 0x3a, 0x7f, 0x80,
                                 0xaf, 0xb0, 0xb9, 0xba, 0xc6, 0xff};
  unsigned char bytes[8];
  for (int first = 0; first < 8; ++first) {
    // Each pair of positions comes up once; both loops over the edges run through all values, so
    // either byte can be the lower one.
    for (int second = first + 1; second < 8; ++second) {
      for (unsigned char a : edges) {
        for (unsigned char b : edges) {
          for (int digit = 0; digit < 10; ++digit) {
            std::memset(bytes, '0' + digit, 8);
            bytes[first] = a;
            bytes[second] = b;
            ASSERT_TRUE(sameDigitTest(bytes));
          }
        }
      }
    }
  }
}

TEST(ScanKernels, IsEightDigitsOnRandomWords) {
  std::mt19937_64 random(99);
  unsigned char bytes[8];
  for (int round = 0; round < 1'000'000; ++round) {
    std::uint64_t bits = random();
    for (int i = 0; i < 8; ++i) {
      // In odd rounds 0x25 (37) has remainder 5 by 16 and becomes '7', while 0x3c (60) has
      // remainder 12 and stays as it is. Bytes that stay are never digits, so three bytes in four
      // are digits and about one word in ten is all digits. Uniform bytes alone would hardly ever
      // give such a word.
      auto byte = static_cast<unsigned char>(bits >> (8 * i));
      // Mostly digits, so that whole words of digits and single misses both come up.
      bytes[i] = round % 2 == 0
                     ? byte
                     : static_cast<unsigned char>(byte % 16 < 12 ? '0' + byte % 10 : byte);
    }
    ASSERT_TRUE(sameDigitTest(bytes));
  }
}

TEST(ScanKernels, ScansOfBlocksBeforeAnUnreadablePage) {
  std::mt19937 random(4096);
  // Mapped once and refilled each round; each block has its own unreadable page right behind it.
  GuardedBlock lines(kBlockBytes), commas(kCommaBytes), word(8);
  for (int round = 0; round < 10'000; ++round) {
    for (std::size_t i = 0; i < kBlockBytes; ++i) lines.data()[i] = randomByte(random);
    for (std::size_t i = 0; i < kCommaBytes; ++i) commas.data()[i] = randomByte(random);
    // The eleventh value is ':', the byte after '9', so a little under half of the words are all
    // digits and the others miss narrowly.
    for (std::size_t i = 0; i < 8; ++i) word.data()[i] = static_cast<char>('0' + random() % 11);
    ASSERT_TRUE(sameMasks(lines.data()));
    ASSERT_EQ(commaMask16(commas.data()), scalar::commaMask16(commas.data()))
        << hexOf(commas.data(), kCommaBytes);
    ASSERT_TRUE(sameDigitTest(reinterpret_cast<const unsigned char*>(word.data())));
  }
}

}  // namespace
}  // namespace stockscreen::kernels
