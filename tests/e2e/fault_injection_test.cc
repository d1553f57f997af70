// Fault injection (POSIX only: an LD_PRELOAD library): a small complete run is repeated with the
// Nth call of read, malloc, write or close failing, for every N the run reaches. The library
// notes where each failed call stood, and the run must show exactly what that call owes: a failed
// read the message of the file it read, a failed write or close of the report the report's
// message and no report, an allocation the message of its phase, and a failure that nothing can
// notice (a console write, the close of a file already read) a run that goes on. Every run ends
// normally, prints nothing on standard error and keeps the input files as they were. A second
// test links another file in under the report's name right after the old report is deleted.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <string>

#include "e2e/exchange.h"
#include "e2e/run_binary.h"

namespace stockscreen::testing {
namespace {

const std::string kTarget = "19980325";

// The console text of the run without a failure, up to the report file.
const std::string kUpToReport =
    "Searching 19970316 in 1997.PRN\n"
    "Loading stock data from AANDELEN.LST\n"
    "Loading quotes from 1998.PRN\n"
    "Loading quotes from 1997.PRN\n"
    "*** Skipped: Newcomer\n"
    "Performing data checks and calculations\n"
    "*** Skipped: KPN\n"
    "Sorting\n"
    "Already existing file 19980325 will be deleted.\n";

const std::string kDeleted = console("Already existing file 19980325 will be deleted.\n");

// How the run ends when another file took the report's name between the deletion of the old
// report and the naming of the new one: the complete report is only ever named under a free
// name, and an entry that took it is left alone.
const std::string kNameTakenEnd =
    "\nFile 19980325 is being created\n"
    "Error: cannot write file 19980325\n";

// Where a failed call stood, as the interposition library notes it.
struct Note {
  std::string where;  // reading, writing, console, unnamed; outside, clock, optional, run;
                      // ahead: on a thread that reads a file before its phase
  std::string names;  // the descriptor's file name, the size of a failed console write, or
                      // the files closed before an allocation, each followed by a tab
};

// What a run with one failed call must show.
struct Expected {
  std::string error;          // the "Error" line that ends the run, "" for a run that goes on
  bool mayGoOn = false;       // with an error: the run may also do without what failed
  std::size_t lostBytes = 0;  // a console write: that piece of the console text is missing
  bool reportGone = false;    // with an error: the old report is deleted and no new one left
  // Without unnamed files, the name of the temporary file takes memory once the old report is
  // deleted: an allocation that fails then leaves no report either.
  bool goneOnceDeleted = false;
};

Expected expectedFor(const std::string& kind, const Note& note) {
  Expected e;
  // A reading ahead that fails leaves its file to be read in its phase, as without it.
  if (note.where == "ahead") return e;
  if (kind == "malloc") {
    // Outside main, or inside the clock, whose year a run with an argument does not use.
    if (note.where == "outside" || note.where == "clock") return e;
    // The stock phases begin once the reference trading day search has closed 1997.PRN.
    e.error = note.names.find("1997.PRN\t") == std::string::npos
                  ? "Error: cannot allocate enough memory"
                  : "Error: cannot alocate enough memory";
    e.mayGoOn = note.where == "optional";  // a nothrow request the caller may do without
    if (note.where != "run" && !e.mayGoOn) ADD_FAILURE() << "unknown note " << note.where;
    e.goneOnceDeleted = unnamedFilesRefused();
    return e;
  }
  if (note.where == "console") {
    if (kind == "write") e.lostBytes = std::stoul(note.names);
  } else if (note.where == "reading") {
    if (kind == "read") e.error = "Error: cannot read file " + note.names;
    if (kind == "write") ADD_FAILURE() << "a write to " << note.names << ", opened for reading";
  } else if (note.where == "writing") {
    if (kind == "read") ADD_FAILURE() << "a read of " << note.names << ", opened for writing";
    e.error = "Error: cannot write file " + kTarget;
    e.reportGone = true;
  } else {
    ADD_FAILURE() << kind << " on a descriptor the run did not open by name: " << note.where;
  }
  return e;
}

// True when `out` is `normal` without one piece of `bytes` bytes.
bool lacksOnePiece(const std::string& out, const std::string& normal, std::size_t bytes) {
  if (bytes == 0 || out.size() + bytes != normal.size()) return false;
  std::size_t common = 0;
  while (common < out.size() && out[common] == normal[common]) ++common;
  return normal.compare(normal.size() - (out.size() - common), std::string::npos, out, common,
                        std::string::npos) == 0;
}

// True when `out` is a run of whole lines of `normal`'s beginning followed by `error`.
bool stopsWith(const std::string& out, const std::string& normal, const std::string& error) {
  std::string end = console(error + "\n");
  if (out.size() < end.size() || out.compare(out.size() - end.size(), end.size(), end) != 0) {
    return false;
  }
  std::size_t before = out.size() - end.size();
  return (before == 0 || out[before - 1] == '\n') && normal.compare(0, before, out, 0, before) == 0;
}

class FaultInjectionTest : public RunTest {
 protected:
  void SetUp() override {
    for (const auto& [name, bytes] : inputs) write(name, bytes);
    write(kTarget, oldReport);
    std::remove(noteFile().c_str());
  }

  // The options of a run with the interposition library loaded.
  RunOptions preloaded() {
    RunOptions options;
    options.environment = faultLibraryEnvironment({});
    return options;
  }

  // The calls of `kind`, each failed call noted.
  ReachableFaults faultsOf(const std::string& kind) {
    return ReachableFaults({"FAULT_KIND=" + kind, "FAULT_NOTE=" + noteFile()});
  }

  std::string noteFile() { return side.file("note"); }

  Note readNote() {
    std::string text = readFile(noteFile());
    std::size_t lineEnd = text.find('\n');
    return {text.substr(0, lineEnd), text.substr(lineEnd + 1, text.size() - lineEnd - 2)};
  }

  // Checks one run against what its failed call owes.
  void expectOutcome(const Expected& e, const RunResult& result, const std::string& normal,
                     const std::string& normalReport) {
    const std::string& out = result.out;
    bool goesOn = e.error.empty() || (e.mayGoOn && out == normal);
    if (e.lostBytes > 0) {
      EXPECT_TRUE(lacksOnePiece(out, normal, e.lostBytes)) << out;
    } else if (goesOn) {
      EXPECT_EQ(out, normal);
    } else {
      EXPECT_TRUE(stopsWith(out, normal, e.error)) << "expected to end in " << e.error << ":\n"
                                                   << out;
    }

    for (const auto& [name, bytes] : inputs) EXPECT_EQ(read(name), bytes) << name;
    if (goesOn) {
      EXPECT_EQ(read(kTarget), normalReport);
    } else if (e.reportGone || (e.goneOnceDeleted && out.find(kDeleted) != std::string::npos)) {
      EXPECT_FALSE(exists(kTarget));
    } else {
      EXPECT_EQ(read(kTarget), oldReport);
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
  const std::string report = console(
      "ING       ING                      21.00\n"
      "ABN       ABN AMRO                 12.00\n");
  TempDir side;
};

TEST_F(FaultInjectionTest, EveryReachableFailureShowsWhatItOwes) {
  if (kOnWindows) GTEST_SKIP() << "the failures are injected with LD_PRELOAD, on Linux only";
  for (const std::string kind : {"read", "malloc", "write", "close"}) {
#ifdef STOCKSCREEN_SANITIZED
    if (kind == "malloc") continue;  // the sanitizer's allocator cannot be interposed
#endif
    SetUp();
    ReachableFaults faults = faultsOf(kind);
    RunResult normal = run({kTarget}, faults.counting());
    ASSERT_EQ(normal.out, console(kUpToReport + "\nFile 19980325 is being created\n")) << kind;
    ASSERT_EQ(read(kTarget), report) << kind;
    unsigned long reached = faults.reached();
    ASSERT_GT(reached, 0u) << kind;
    std::cout << "[ fault    ] " << kind << ": " << reached << " calls\n";
    faults.failEach(reached, [&](unsigned long at, const RunOptions& failing) {
      SetUp();
      SCOPED_TRACE(kind + " call " + std::to_string(at));
      RunResult result = run({kTarget}, failing);
      Note note = readNote();
      SCOPED_TRACE("noted " + note.where + " " + note.names);
      expectOutcome(expectedFor(kind, note), result, normal.out, report);
    });
    if (HasFailure()) return;
  }
}

TEST_F(FaultInjectionTest, AFileLinkedInUnderTheReportsNameIsLeftAlone) {
  if (kOnWindows) GTEST_SKIP() << "the link is planted with LD_PRELOAD, on Linux only";
  write("other", "another file\n");
  RunOptions options = preloaded();
  options.environment.push_back("FAULT_LINK_AFTER_UNLINK=" + dir.file("other"));
  EXPECT_EQ(run({kTarget}, options).out, console(kUpToReport + kNameTakenEnd));
  EXPECT_EQ(read("other"), "another file\n");
  EXPECT_EQ(read(kTarget), "another file\n");
  struct stat info {};
  ASSERT_EQ(::stat(dir.file(kTarget).c_str(), &info), 0);
  EXPECT_EQ(info.st_nlink, 2u);  // still the link, not a copy
  for (const auto& [name, bytes] : inputs) EXPECT_EQ(read(name), bytes) << name;
}

}  // namespace
}  // namespace stockscreen::testing
