// Micro-benchmarks of the hot paths: the quote file readings (alone and in segments on several
// threads) in bytes per second, the price conversion, the fixed-point formatting, the byte
// scans and the date run scan, vector and scalar, and the change of a stock in both extended
// types. The quote file is made once, in a temporary directory, in the shape of the generated
// exchanges.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "eval/performance.h"
#include "input/date_skip.h"
#include "input/quote_file.h"
#include "platform/scan_kernels.h"
#include "text/format.h"
#include "text/line_reader.h"
#include "text/numbers.h"
#include "threads/pool.h"

namespace stockscreen {
namespace {

constexpr int kDays = 40;
constexpr int kStocks = 5000;

// A quote file of kDays trading days with kStocks quote lines each, about 10 MB.
const std::string& quoteFile() {
  static const std::string path = [] {
    char dir[] = "/tmp/stockscreen-bench-XXXXXX";
    if (::mkdtemp(dir) == nullptr) std::abort();
    std::string file = std::string(dir) + "/2026.PRN";
    std::FILE* out = std::fopen(file.c_str(), "wb");
    std::fputs("CODE,PERIOD,DATE,OPEN,HIGH,LOW,CLOSE,VOLUME\n", out);
    for (int d = 0; d < kDays; ++d) {
      unsigned date = 20260101 + static_cast<unsigned>(d);
      std::fprintf(out, "AEX,I,%u,912.35\n", date);
      for (int s = 0; s < kStocks; ++s) {
        int cents = 1000 + (s * 37 + d * 11) % 9000;
        std::fprintf(out, "F%d,D,%u,%d.%02d,%d.%02d,%d.%02d,%d.%02d,%d\n", s, date, cents / 100,
                     cents % 100, cents / 100 + 1, cents % 100, cents / 100 - 1, cents % 100,
                     cents / 100, cents % 100, 1000 + s);
      }
    }
    std::fclose(out);
    return file;
  }();
  return path;
}

long fileBytes() {
  static const long bytes = [] {
    std::FILE* in = std::fopen(quoteFile().c_str(), "rb");
    std::fseek(in, 0, SEEK_END);
    long size = std::ftell(in);
    std::fclose(in);
    return size;
  }();
  return bytes;
}

void BM_ReadLines(benchmark::State& state) {
  for (auto _ : state) {
    LineReader reader;
    reader.open(quoteFile().c_str());
    std::string_view line;
    std::size_t lines = 0;
    while (reader.next(line) == ReadStatus::line) ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(state.iterations() * fileBytes());
}
BENCHMARK(BM_ReadLines);

void BM_QuotesOfDate(benchmark::State& state) {
  for (auto _ : state) {
    LineReader reader;
    reader.open(quoteFile().c_str());
    std::vector<QuoteRow> rows;
    benchmark::DoNotOptimize(readQuotesOfDate(reader, 20260101 + kDays - 1, rows));
    benchmark::DoNotOptimize(rows.data());
  }
  state.SetBytesProcessed(state.iterations() * fileBytes());
}
BENCHMARK(BM_QuotesOfDate);

void BM_LargestIndexDate(benchmark::State& state) {
  for (auto _ : state) {
    LineReader reader;
    reader.open(quoteFile().c_str());
    TradingDay last;
    benchmark::DoNotOptimize(readLargestIndexDate(reader, last));
    benchmark::DoNotOptimize(last.date);
  }
  state.SetBytesProcessed(state.iterations() * fileBytes());
}
BENCHMARK(BM_LargestIndexDate);

// The quote file in memory, for the date run scan.
const std::string& quoteFileBytes() {
  static const std::string bytes = [] {
    std::FILE* in = std::fopen(quoteFile().c_str(), "rb");
    std::string all(static_cast<std::size_t>(fileBytes()), '\0');
    if (std::fread(all.data(), 1, all.size(), in) != all.size()) std::abort();
    std::fclose(in);
    return all;
  }();
  return bytes;
}

// The date run scan over 256 KiB of quote lines (a read block) that hold no date of the range,
// as in a search that passes over the days before the one it looks for.
template <std::size_t (*scan)(const char*, std::size_t, std::uint64_t, std::uint64_t)>
void BM_DateRunScan(benchmark::State& state) {
  const std::string& bytes = quoteFileBytes();
  const std::size_t size = 256 * 1024;
  const std::uint64_t lo = kernels::loadBigEndian64("20270101"), hi = lo;
  for (auto _ : state) benchmark::DoNotOptimize(scan(bytes.data(), size, lo, hi));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_DateRunScan<dateskip::firstDateRunOfInterest>)->Name("BM_DateRunScan");
BENCHMARK(BM_DateRunScan<dateskip::scalar::firstDateRunOfInterest>)->Name("BM_DateRunScanScalar");

// The readings in segments on several threads, over the whole file.
void BM_QuotesOfDateInSegments(benchmark::State& state) {
  ReadingPool pool(ReadingPool::ofMachine());
  LineReader opened;
  opened.open(quoteFile().c_str());
  for (auto _ : state) {
    std::vector<QuoteRow> rows;
    if (readQuotesOfDateInSegments(pool, opened.handle(), 20260101 + kDays - 1, rows, 1 << 20) !=
        SegmentedRead::read) {
      state.SkipWithError("the reading in segments did not read");
    }
    benchmark::DoNotOptimize(rows.data());
  }
  state.SetBytesProcessed(state.iterations() * fileBytes());
}
BENCHMARK(BM_QuotesOfDateInSegments)->UseRealTime();

void BM_TradingDayIndexInSegments(benchmark::State& state) {
  ReadingPool pool(ReadingPool::ofMachine());
  LineReader opened;
  opened.open(quoteFile().c_str());
  for (auto _ : state) {
    TradingDayIndex index;
    if (readTradingDayIndexInSegments(pool, opened.handle(), index, 1 << 20) !=
        SegmentedRead::read) {
      state.SkipWithError("the reading in segments did not read");
    }
    benchmark::DoNotOptimize(index.days.data());
  }
  state.SetBytesProcessed(state.iterations() * fileBytes());
}
BENCHMARK(BM_TradingDayIndexInSegments)->UseRealTime();

void BM_ParsePrice(benchmark::State& state) {
  const std::string_view prices[] = {"45.60", "12.125\n", "1234.5678", "0.01", "99999.99"};
  for (auto _ : state) {
    for (std::string_view price : prices) benchmark::DoNotOptimize(parsePrice(price));
  }
  state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_ParsePrice);

void BM_FormatFixed(benchmark::State& state) {
  const double values[] = {45.6, 12.125, 1234.5678, 0.01, 114.97000122070312};
  char out[kFormatBufferBytes];
  for (auto _ : state) {
    for (double value : values) benchmark::DoNotOptimize(formatFixed(out, value, 13, 4));
  }
  state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_FormatFixed);

// 64 KB of quote lines in memory, for the byte scans.
const std::string& quoteBytes() {
  static const std::string bytes = [] {
    std::string text;
    char line[96];
    for (int s = 0; text.size() < (64u << 10); ++s) {
      std::snprintf(line, sizeof line, "F%d,D,20260101,%d.%02d,%d.25,%d.75,%d.50,%d\n", s,
                    10 + s % 90, s % 100, 11 + s % 90, 9 + s % 90, 10 + s % 90, 1000 + s);
      text += line;
    }
    text.resize(64u << 10);
    return text;
  }();
  return bytes;
}

template <std::uint64_t (*mask)(const char*)>
void BM_LineFeedMask(benchmark::State& state) {
  const std::string& bytes = quoteBytes();
  for (auto _ : state) {
    std::uint64_t all = 0;
    for (std::size_t at = 0; at < bytes.size(); at += 64) all ^= mask(bytes.data() + at);
    benchmark::DoNotOptimize(all);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_LineFeedMask<kernels::scalar::lineFeedMask>)->Name("BM_LineFeedMask/scalar");
BENCHMARK(BM_LineFeedMask<kernels::lineFeedMask>)->Name("BM_LineFeedMask/vector");

template <std::uint32_t (*mask)(const char*)>
void BM_CommaMask16(benchmark::State& state) {
  const std::string& bytes = quoteBytes();
  for (auto _ : state) {
    std::uint32_t all = 0;
    for (std::size_t at = 0; at < bytes.size(); at += 16) all ^= mask(bytes.data() + at);
    benchmark::DoNotOptimize(all);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_CommaMask16<kernels::scalar::commaMask16>)->Name("BM_CommaMask16/scalar");
BENCHMARK(BM_CommaMask16<kernels::commaMask16>)->Name("BM_CommaMask16/vector");

}  // namespace
}  // namespace stockscreen

namespace stockscreen {
namespace {

// Reference and target prices in cents, as in the generated exchanges: 5.00 to 205.00, moved by
// up to 40 % over the year.
const std::vector<std::pair<double, double>>& pricePairs() {
  static const std::vector<std::pair<double, double>> pairs = [] {
    std::vector<std::pair<double, double>> made;
    unsigned state = 12345;
    auto next = [&state](unsigned n) {
      state = state * 1103515245u + 12345u;
      return (state >> 8) % n;
    };
    for (int i = 0; i < 1000; ++i) {
      long reference = 500 + next(20000);
      long target = reference + reference * (static_cast<long>(next(8001)) - 4000) / 10000;
      made.emplace_back(static_cast<double>(target) / 100, static_cast<double>(reference) / 100);
    }
    return made;
  }();
  return pairs;
}

// The cost per stock of computeChange's steps in the type Number.
template <class Number>
void BM_ChangePerStock(benchmark::State& state) {
  const auto& pairs = pricePairs();
  for (auto _ : state) {
    for (const auto& [target, reference] : pairs) {
      float performance = 0;
      benchmark::DoNotOptimize(computeChangeIn<Number>(target, reference, performance));
      benchmark::DoNotOptimize(performance);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(pairs.size()));
}
BENCHMARK_TEMPLATE(BM_ChangePerStock, SoftExtended);
#if LDBL_MANT_DIG == 64
BENCHMARK_TEMPLATE(BM_ChangePerStock, long double);
#endif

}  // namespace
}  // namespace stockscreen

BENCHMARK_MAIN();
