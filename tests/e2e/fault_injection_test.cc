// Fault injection: a small complete run is repeated with the Nth call of read, malloc, write or
// close failing, for every N the run reaches. Each run must end normally, print nothing on
// standard error, report at most one error and only at the end, keep the input files as they
// were, and leave either the old report, the complete new one, or none.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "e2e/exchange.h"
#include "e2e/run_binary.h"

namespace stockscreen::testing {
namespace {

const std::string kTarget = "19980325";

class FaultInjectionTest : public RunTest {
 protected:
  void SetUp() override {
    for (const auto& [name, bytes] : inputs) write(name, bytes);
    write(kTarget, oldReport);
  }

  RunResult runFailing(const std::string& kind, unsigned long at) {
    RunOptions options;
    options.environment = {"LD_PRELOAD=" FAULT_INJECTION_LIBRARY, "FAULT_KIND=" + kind,
                           "FAULT_AT=" + std::to_string(at), "FAULT_COUNT=" + countFile()};
#ifdef STOCKSCREEN_SANITIZED
    options.environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
#endif
    return run({kTarget}, options);
  }

  unsigned long reachedCalls() { return std::stoul(readFile(countFile())); }
  std::string countFile() { return counts.file("count"); }

  // Checks one run against the run without a failure.
  void expectCleanEnd(const std::string& kind, const RunResult& result, const std::string& normal,
                      const std::string& normalReport) {
    const std::string& out = result.out;
    std::size_t errors = 0;
    for (std::size_t at = 0; (at = out.find("Error", at)) != std::string::npos; ++at) ++errors;
    // The last line starts after the line end before the final one.
    std::size_t lastEnd = out.size() >= 3 ? out.rfind("\r\n", out.size() - 3) : std::string::npos;
    std::size_t lastStart = lastEnd == std::string::npos ? 0 : lastEnd + 2;
    bool endsInError = errors == 1 && out.compare(lastStart, 5, "Error") == 0 &&
                       normal.compare(0, lastStart, out, 0, lastStart) == 0;
    // A failed write to standard output loses that piece of the console text and nothing else.
    std::size_t common = 0;
    while (common < out.size() && common < normal.size() && out[common] == normal[common]) {
      ++common;
    }
    bool lostPiece = kind == "write" && errors == 0 && normal.size() >= out.size() &&
                     normal.compare(normal.size() - (out.size() - common), std::string::npos, out,
                                    common, std::string::npos) == 0;
    EXPECT_TRUE(out == normal || endsInError || lostPiece) << out;

    for (const auto& [name, bytes] : inputs) EXPECT_EQ(read(name), bytes) << name;
    if (exists(kTarget)) {
      std::string report = read(kTarget);
      EXPECT_TRUE(report == oldReport || report == normalReport) << report;
    }
  }

  const std::map<std::string, std::string> inputs = {
      {"1997.PRN", kHeader + indexLine("19970317") + quoteLine("ABN", "19970317", "10.00") +
                       quoteLine("ING", "19970317", "20.00") +
                       quoteLine("KPN", "19970317", "5.00")},
      {"1998.PRN", kHeader + indexLine(kTarget) + quoteLine("ABN", kTarget, "12.00") +
                       quoteLine("ING", kTarget, "21.00")},
      {"AANDELEN.LST", listLine("ABN", "ABN AMRO", 'A', 'B') + listLine("ING", "ING", 'A', 'B') +
                           listLine("KPN", "KPN", 'B', 'C') +
                           listLine("NEW", "Newcomer", 'A', 'B')},
  };
  const std::string oldReport = "old report\r\n";
  TempDir counts;
};

TEST_F(FaultInjectionTest, EveryReachableFailureEndsCleanly) {
  if (kOnWindows) GTEST_SKIP() << "the failures are injected with LD_PRELOAD, on Linux only";
  for (const std::string kind : {"read", "malloc", "write", "close"}) {
#ifdef STOCKSCREEN_SANITIZED
    if (kind == "malloc") continue;  // the sanitizer's allocator cannot be interposed
#endif
    SetUp();
    RunResult normal = runFailing(kind, 0);
    std::string normalReport = read(kTarget);
    unsigned long reached = reachedCalls();
    ASSERT_GT(reached, 0u) << kind;
    std::cout << "[ fault    ] " << kind << ": " << reached << " calls\n";
    for (unsigned long at = 1; at <= reached; ++at) {
      SetUp();
      SCOPED_TRACE(kind + " call " + std::to_string(at));
      expectCleanEnd(kind, runFailing(kind, at), normal.out, normalReport);
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace stockscreen::testing
