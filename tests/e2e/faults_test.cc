// Hostile and broken input files, and a report name that is taken: every run ends normally
// with the system's own messages, prints nothing on standard error, and leaves every input
// file as it was.
#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "e2e/exchange.h"
#include "e2e/run_binary.h"

namespace stockscreen::testing {
namespace {

// Each test changes one thing around two small quote files and a stock list, runs the program for
// kTarget, and compares console text, report and folder content with strings built from shared
// pieces. The program searches from 19970316, which has no quotes here, so the first trading day
// it finds is kReference. An old report adds a line to the console text, so whether kTarget exists
// before a run decides which text is expected.
const std::string kTarget = "19980325", kReference = "19970317";

class FaultsTest : public RunTest {
 protected:
  // Puts the three valid inputs back but leaves kTarget alone. Tests with several cases call it
  // again to undo the previous case's damage.
  void SetUp() override {
    write("1997.PRN", previous);
    write("1998.PRN", current);
    write("AANDELEN.LST", list);
  }

  // Runs with the target date and checks that no input file changed.
  std::string runAndKeepInputs() {
    // Compares names and bytes of the whole folder, so a stray extra file fails too. The report is
    // taken out of both maps because a run may create, replace or keep it; erasing an absent name
    // does nothing.
    auto before = files();
    std::string out = run({kTarget}).out;
    auto after = files();
    before.erase(kTarget);
    after.erase(kTarget);
    EXPECT_EQ(after, before);
    return out;
  }

  const std::string previous = kHeader + indexLine(kReference) +
                               quoteLine("ABN", kReference, "10.00") +
                               quoteLine("ING", kReference, "20.00");
  const std::string current = kHeader + indexLine(kTarget) + quoteLine("ABN", kTarget, "12.00") +
                              quoteLine("ING", kTarget, "21.00");
  const std::string list = listLine("ABN", "ABN AMRO", 'A', 'B') + listLine("ING", "ING", 'A', 'B');

  // These pieces must stay declared before normalRun, since members are initialized in declaration
  // order.
  const std::string searching = "Searching 19970316 in 1997.PRN\n";
  const std::string loadingList = "Loading stock data from AANDELEN.LST\n";
  const std::string loadingQuotes =
      "Loading quotes from 1998.PRN\n"
      "Loading quotes from 1997.PRN\n";
  const std::string checks = "Performing data checks and calculations\n";
  // Holds for a run without an old report; otherwise a deletion line stands between "Sorting" and
  // the blank line.
  const std::string created = "Sorting\n\nFile 19980325 is being created\n";
  const std::string normalRun = searching + loadingList + loadingQuotes + checks + created;
  const std::string normalReport = console(
      "ING       ING                      21.00\n"
      "ABN       ABN AMRO                 12.00\n");
};

TEST_F(FaultsTest, BrokenInputFilesStopWithTheirMessage) {
  const std::string noDay = searching + "Error: no trading day on or after 19970316 in 1997.PRN\n";
  // The expected text shows how far each run gets. A lone CR ends no line, so the third case is
  // all header and has no trading day. Without quotes for the target day both stocks are skipped,
  // yet the run completes. With an empty or cut-off list, the first quote, ABN, already counts as
  // new and ends the run.
  const struct {
    std::string name, bytes, out;
  } cases[] = {
      {"1997.PRN", "", noDay},
      {"1997.PRN", kHeader, noDay},
      {"1997.PRN", "H\rAEX,I,19970317\rABN,D,19970317,1,1,1,10.00\r", noDay},  // one line
      {"1998.PRN", "",
       normalRun.substr(0, normalRun.size() - created.size()) +
           "*** Skipped: ABN AMRO\n*** Skipped: ING\n" + created},
      {"AANDELEN.LST", "",
       searching + loadingList +
           "Loading quotes from 1998.PRN\n*** New: ABN\n"
           "*** Add to AANDELEN.LST!\n"},
      {"AANDELEN.LST", "ABN       ABN AMRO\nING\n",
       searching + loadingList +
           "Loading quotes from 1998.PRN\n*** New: ABN\n"
           "*** Add to AANDELEN.LST!\n"},
  };
  for (const auto& c : cases) {
    // The report of the 1998.PRN case survives this call. The cases after it stop before
    // "Sorting", so they never print the deletion line; a case added there that gets further
    // would.
    SetUp();
    write(c.name, c.bytes);
    EXPECT_EQ(runAndKeepInputs(), console(c.out)) << c.name << ": " << c.bytes;
  }
}

TEST_F(FaultsTest, DanglingLinksCannotBeOpened) {
  if (kOnWindows) GTEST_SKIP() << "symbolic links are left out on Windows";
  // In the order the program opens the files, so each expected text is longer than the one before.
  const struct {
    std::string name, out;
  } cases[] = {
      {"1997.PRN", "Error: cannot open file 1997.PRN\n"},
      {"AANDELEN.LST", searching + "Error: cannot open file AANDELEN.LST\n"},
      {"1998.PRN", searching + loadingList + "Error: cannot open file 1998.PRN\n"},
  };
  for (const auto& c : cases) {
    SetUp();
    // symlink fails on a name that exists, so the regular file has to go first.
    ASSERT_EQ(::unlink(dir.file(c.name).c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", dir.file(c.name).c_str()), 0);
    EXPECT_EQ(runAndKeepInputs(), console(c.out)) << c.name;
    EXPECT_FALSE(exists(kTarget));
    // Removes the link before the next SetUp writes under this name, since an ordinary open for
    // writing follows a dangling link and creates its target.
    ASSERT_EQ(::unlink(dir.file(c.name).c_str()), 0);
  }
}

TEST_F(FaultsTest, OddBytesFollowTheLineRules) {
  // Built with a length, because a literal "\0" converted to a string would be empty.
  const std::string nul(1, '\0');
  const std::string megabytes(5 << 20, 'x');
  const struct {
    const char* what;
    // The initializers below still mean the fixture's valid strings by these names. In the zero
    // byte case the extra ING line ends before its 99.00, so the report keeps 21.00. A Ctrl-Z
    // inside a price stays part of it and shows as one more 0: 12.00 becomes 12.000.
    std::string previous, current, list, report;
  } cases[] = {
      {"a line of several megabytes read in pieces", kHeader + megabytes + "\n" + previous,
       current + megabytes, list, normalReport},
      {"zero bytes end the text of header, index, quote and list lines",
       "H" + nul + "\n" + "AEX,I," + kReference + nul + "junk\n" + "ABN,D," + kReference +
           ",1,1,1,10.00" + nul + ",junk\n" + quoteLine("ING", kReference, "20.00"),
       current + "ING,D," + kTarget + ",1,1" + nul + ",1,99.00\n",
       listLine("ABN", "ABN AMRO", 'A', 'B').substr(0, 51) + nul + "junk\n" +
           listLine("ING", "ING", 'A', 'B'),
       normalReport},
      {"Ctrl-Z inside a price and at the very end", previous + "\x1a",
       kHeader + indexLine(kTarget) + "ABN,D," + kTarget + ",1,1,1,12.00\x1a,1\n" +
           quoteLine("ING", kTarget, "21.00") + "\x1a",
       list + "\x1a",
       console("ING       ING                      21.00\n"
               "ABN       ABN AMRO                 12.000\n")},
      {"CR LF and lone CR", previous, current + "\r\r\n", list + "\r", normalReport},
  };
  for (const auto& c : cases) {
    // All three inputs are rewritten, so SetUp is not needed. The previous case's report must be
    // deleted too, or the deletion line would appear in the output.
    write("1997.PRN", c.previous);
    write("1998.PRN", c.current);
    write("AANDELEN.LST", c.list);
    ::unlink(dir.file(kTarget).c_str());
    EXPECT_EQ(runAndKeepInputs(), console(normalRun)) << c.what;
    EXPECT_EQ(read(kTarget), c.report) << c.what;
  }
}

TEST_F(FaultsTest, AReadOnlyReportIsReplaced) {
  if (kOnWindows) GTEST_SKIP() << "Windows refuses to delete a read-only file (windows_test.cc)";
  write(kTarget, "old report\n");
  // On POSIX, deleting a file takes write permission on its folder, not on the file, so this mode
  // does not stop the replacement.
  ASSERT_EQ(::chmod(dir.file(kTarget).c_str(), 0444), 0);
  EXPECT_EQ(runAndKeepInputs(), console(normalRun.substr(0, normalRun.size() - created.size()) +
                                        "Sorting\nAlready existing file 19980325 will be deleted.\n"
                                        "\nFile 19980325 is being created\n"));
  EXPECT_EQ(read(kTarget), normalReport);
}

// POSIX only: as root, the run drops to an unprivileged user, since root may delete anywhere.
TEST_F(FaultsTest, AReportInAReadOnlyFolderStaysInPlace) {
  if (kOnWindows) GTEST_SKIP() << "a read-only folder does not protect its files on Windows";
  write(kTarget, "old report\n");
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);  // also lets that user in
  RunOptions unprivileged;
  unprivileged.unprivileged = true;
  // Unlike in runAndKeepInputs, the report stays in the comparison, because here it must survive
  // as well.
  auto before = files();
  SCOPED_TRACE("as root the run drops to uid " + std::to_string(kUnprivilegedId) +
               ", which must reach the folder; it runs a copy of the binary that it reaches");
  // A mismatch must not end the test here, as the folder still has to get its write permission
  // back below.
  EXPECT_EQ(run({kTarget}, unprivileged).out,
            console(normalRun.substr(0, normalRun.size() - created.size()) +
                    "Sorting\nAlready existing file 19980325 will be deleted.\n"
                    "Error (SYS0013): cannot delete file 19980325\n"));
  EXPECT_EQ(files(), before);
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(read(kTarget), "old report\n");
}

// POSIX only: a console that nobody reads neither ends the run nor stops the report.
TEST_F(FaultsTest, AConsolePipeWithoutReaderStillGetsTheReportWritten) {
  if (kOnWindows) GTEST_SKIP() << "a pipe without reader is set up with POSIX calls";
  write(kTarget, "old report\n");
  RunOptions closedPipe;
  closedPipe.stdoutWithoutReader = true;
  auto before = files();
  EXPECT_EQ(run({kTarget}, closedPipe).out, "");
  auto after = files();
  // Read before the erase below; a missing report would show up as an empty string and fail the
  // comparison.
  EXPECT_EQ(after[kTarget], normalReport);
  before.erase(kTarget);
  after.erase(kTarget);
  EXPECT_EQ(after, before);
}

// The quote files are read in blocks: a run over 100 MB of quotes stays within a few MB.
TEST_F(FaultsTest, MemoryStaysBoundedOnLargeQuoteFiles) {
  if (kOnWindows) GTEST_SKIP() << "the peak memory is measured on Linux only (wait4)";
  // One block of 2000 quotes dated before 19970316. Its names are not in the stock list, yet the
  // output stays normal because quotes of that day are passed over.
  std::string day = indexLine("19970101");
  for (int i = 0; i < 2000; ++i) day += quoteLine("X" + std::to_string(i), "19970101", "1.00");
  {
    // Appends after the valid lines, and the scope closes the stream so that everything is on disk
    // before the size is taken. The loop stops at the first total of at least 104,857,600 bytes,
    // less than one block beyond it.
    std::ofstream out(dir.file("1997.PRN"), std::ios::binary | std::ios::app);
    for (std::size_t written = 0; written < (100u << 20); written += day.size()) out << day;
  }
  struct stat before {};
  ASSERT_EQ(::stat(dir.file("1997.PRN").c_str(), &before), 0);
  RunOptions measured;
#ifndef STOCKSCREEN_EMULATOR
  measured.measurePeak = true;
#endif
  // Run directly, since runAndKeepInputs would hold the large file's content twice; comparing
  // sizes stands in for that. The limit of 8192 KB is far below the file's size, so loading it
  // whole would fail.
  RunResult result = run({kTarget}, measured);
  EXPECT_EQ(result.out, console(normalRun));
#if !defined(STOCKSCREEN_SANITIZED) && !defined(STOCKSCREEN_EMULATOR)
  // The sanitizers' shadow memory and quarantine count too.
  EXPECT_LT(result.peakKb, 8 * 1024) << "peak resident memory in KB";
#endif
  struct stat after {};
  ASSERT_EQ(::stat(dir.file("1997.PRN").c_str(), &after), 0);
  EXPECT_EQ(after.st_size, before.st_size);
#ifdef STOCKSCREEN_EMULATOR
  // Comes last so that the output and size checks above have already counted.
  GTEST_SKIP() << "peak memory not checked: an emulated run's peak counts the emulator's own";
#endif
}

}  // namespace
}  // namespace stockscreen::testing
