// The CSV file and the chart beside the report: written only when asked for, after the report
// and from its rows, announced on the console, each whole or not at all, never through a
// planted link, and never when the run stops before the report.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "e2e/exchange.h"
#include "e2e/one_processor.h"
#include "e2e/run_binary.h"

namespace stockscreen::testing {
namespace {

const std::string kTarget = "19980325", kReference = "19970317";
const std::string kCsv = kTarget + ".csv", kSvg = kTarget + ".svg";
const std::string kHeaderRow =
    "target_date,reference_trading_day,rank,code,name,class,group,reference_price,target_price,"
    "change_percent,"
    "group_average_percent,mark,status\r\n";

using Row = std::vector<std::string>;

// The rows of an RFC 4180 text whose records all end in CR LF; fails the test on any other form.
std::vector<Row> parseCsv(const std::string& text) {
  std::vector<Row> rows;
  Row row;
  std::string field;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '"') {
      for (++i; i < text.size(); ++i) {
        if (text[i] != '"') {
          field += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '"') {
          field += text[++i];
        } else {
          break;
        }
      }
      ++i;
    } else {
      while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '"') {
        EXPECT_NE(text[i], '\n') << "a bare LF in an unquoted field";
        field += text[i++];
      }
    }
    row.push_back(std::move(field));
    field.clear();
    if (i < text.size() && text[i] == ',') {
      ++i;
    } else {
      EXPECT_EQ(text.substr(i, 2), "\r\n") << "after row " << rows.size();
      i += 2;
      rows.push_back(std::move(row));
      row.clear();
    }
  }
  return rows;
}

// Checks the file as XML with xmllint where it is installed. CI installs it and says so with
// STOCKSCREEN_TEST_XMLLINT=1: there a missing xmllint fails the test.
void expectWellFormedXml(const std::string& path) {
  if (kOnWindows) return;
  if (std::system("xmllint --version >/dev/null 2>&1") != 0) {
    const char* required = std::getenv("STOCKSCREEN_TEST_XMLLINT");
    EXPECT_FALSE(required != nullptr && std::string(required) == "1")
        << "no xmllint to check " << path;
    return;
  }
  EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0) << path;
}

// The shortest text that reads back as `value`.
std::string shortestText(float value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

class ExtraFilesTest : public ExchangeTest {
 protected:
  std::string upToReport() { return consoleUpToSorting("19970316") + consoleOfReport(kTarget); }
  std::string creating(const std::string& name) {
    return console("File " + name + " is being created\n");
  }
  std::string cannotWrite(const std::string& name) {
    return console("Error: cannot write file " + name + "\n");
  }

  const std::vector<Listed> market = {
      {"ASML", "ASML Holding", 'A', 'T', "100.00", "150.00"},  // +50
      {"PHIA", "Philips", 'A', 'T', "20.00", "22.00"},         // +10, below T's 30: J
      {"BESI", "BE Semiconductor", 'A', 'T', "10.00", "13.00"},
      {"SHELL", "Shell", 'B', 'E', "30.00", "27.00"},  // -10, below E's 0: J
      {"UNA", "Unilever", 'B', 'E', "40.00", "44.00"},
      {"WHOLE", "Whole price", 'B', 'x', "10.00", "12"},  // ranked, not reported
  };
  const std::string marketReport = console(
      "PHIA      Philips                  22.00\n"
      "BESI      BE Semiconductor         13.00\n"
      "ASML      ASML Holding            150.00\n"
      "SHELL     Shell                    27.00\n"
      "UNA       Unilever                 44.00\n");
  const std::string marketCsv =
      kHeaderRow +
      "19980325,19970317,1,PHIA,Philips,A,T,20.00,22.00,10,30,J,ranked\r\n"
      "19980325,19970317,2,BESI,BE Semiconductor,A,T,10.00,13.00,30,30,N,ranked\r\n"
      "19980325,19970317,3,ASML,ASML Holding,A,T,100.00,150.00,50,30,N,ranked\r\n"
      "19980325,19970317,4,SHELL,Shell,B,E,30.00,27.00,-10,0,J,ranked\r\n"
      "19980325,19970317,5,UNA,Unilever,B,E,40.00,44.00,10,0,N,ranked\r\n"
      "19980325,19970317,6,WHOLE,Whole price,B,x,10.00,12,20,,N,not reported\r\n";
};

TEST_F(ExtraFilesTest, TheOptionsAddTheirFilesAfterTheReportAndChangeNothingElse) {
  writeExchange(market);
  const struct {
    std::vector<std::string> args;
    bool csv, svg;
  } cases[] = {
      {{kTarget}, false, false},
      {{"--csv", kTarget}, true, false},
      {{"--chart", kTarget}, false, true},
      {{"--chart", "--csv", kTarget}, true, true},
      {{"--csv", "--chart", kTarget}, true, true},
  };
  for (const auto& c : cases) {
    std::string args = c.args[0];
    for (const std::string& name : {kTarget, kCsv, kSvg}) std::remove(dir.file(name).c_str());
    EXPECT_EQ(run(c.args).out,
              upToReport() + (c.csv ? creating(kCsv) : "") + (c.svg ? creating(kSvg) : ""))
        << args;
    EXPECT_EQ(read(kTarget), marketReport) << args;
    EXPECT_EQ(exists(kCsv), c.csv) << args;
    EXPECT_EQ(exists(kSvg), c.svg) << args;
    if (c.csv) {
      EXPECT_EQ(read(kCsv), marketCsv) << args;
    }
    if (c.svg) expectWellFormedXml(dir.file(kSvg));
  }
}

TEST_F(ExtraFilesTest, EveryStockGetsItsRowWithTheReasonItIsNotRanked) {
  std::map<std::string, std::string> files = exchangeFiles(market, kReference, kTarget);
  files["AANDELEN.LST"] += listLine("NOREF", "No reference", 'A', 'T') +
                           listLine("NOTGT", "No target", 'B', 'E') +
                           listLine("ZERO", "Zero reference", 'A', 'E');
  files["1997.PRN"] +=
      quoteLine("NOTGT", kReference, "31.50") + quoteLine("ZERO", kReference, "0.00");
  files["1998.PRN"] += quoteLine("NOREF", kTarget, "5.00") + quoteLine("ZERO", kTarget, "5.00");
  for (const auto& [name, bytes] : files) write(name, bytes);
  EXPECT_EQ(run({"--csv", kTarget}).out,
            consoleUpToSorting("19970316", "*** Skipped: No reference\n",
                               "*** Skipped: No target\n*** Skipped: Zero reference\n") +
                consoleOfReport(kTarget) + creating(kCsv));
  EXPECT_EQ(read(kCsv),
            marketCsv +
                "19980325,19970317,,NOREF,No reference,A,T,,5.00,,30,N,no reference quote\r\n"
                "19980325,19970317,,NOTGT,No target,B,E,31.50,,,0,N,no target quote\r\n"
                "19980325,19970317,,ZERO,Zero reference,A,E,0.00,5.00,,0,N,cannot be ranked\r\n");
}

TEST_F(ExtraFilesTest, HostileNamesAreQuotedInTheCsvAndCodesEscapedInTheChart) {
  const std::string nonXmlCode = std::string("\xef\xbf\xbf") + "FF";  // U+FFFF: no XML character
  writeExchange({
      {"COMMA", "Smith, Jones", 'A', 'B', "10.00", "11.00"},
      {"QUOTE", "Say \"cheese\"", 'A', 'B', "10.00", "9.00"},
      {"LEAD", " Leading blank", 'A', 'B', "10.00", "12.00"},
      {"TAGS", "<svg>&amp;</svg>", 'A', 'B', "10.00", "8.00"},
      {"BYTES", "Caf\xe9 \x01\x7f\xff", 'A', 'B', "10.00", "10.50"},
      {"A\"B", "Odd code", 'A', 'B', "10.00", "10.20"},
      {nonXmlCode, "Noncharacter", 'A', 'B', "10.00", "10.40"},
  });
  EXPECT_EQ(run({"--csv", "--chart", kTarget}).out, upToReport() + creating(kCsv) + creating(kSvg));
  std::vector<Row> rows = parseCsv(read(kCsv));
  ASSERT_EQ(rows.size(), 8u);
  std::map<std::string, std::string> names;
  for (const Row& row : rows) {
    ASSERT_EQ(row.size(), 13u);
    names[row[3]] = row[4];
  }
  EXPECT_EQ(names["COMMA"], "Smith, Jones");
  EXPECT_EQ(names["QUOTE"], "Say \"cheese\"");
  EXPECT_EQ(names["LEAD"], " Leading blank");
  EXPECT_EQ(names["TAGS"], "<svg>&amp;</svg>");
  EXPECT_EQ(names["BYTES"], "Caf\xe9 \x01\x7f\xff");
  EXPECT_EQ(names["A\"B"], "Odd code");
  EXPECT_EQ(names[nonXmlCode], "Noncharacter");
  std::string svg = read(kSvg);
  EXPECT_NE(svg.find("<title>A&quot;B: +2.00%</title>"), std::string::npos);
  EXPECT_NE(svg.find("<title>&#xFFFD;FF: +4.00%</title>"), std::string::npos);
  EXPECT_EQ(svg.find("\xef\xbf\xbf"), std::string::npos);
  expectWellFormedXml(dir.file(kSvg));
}

// Downloaded texts reach the CSV file as texts: a formula behind a leading "'", a price that
// ends its quote line without the line end, a price text "Not found!" as read; the report is
// the same as ever.
TEST_F(ExtraFilesTest, InputTextsReachTheCsvAsTextsNeverAsFormulasOrLineEnds) {
  std::map<std::string, std::string> files =
      exchangeFiles({{"=CODE", "@Name", '+', '-', "10.00", "11.00"},
                     {"PLAIN", "Plain", 'A', 'B', "4.00", "5.00"}},
                    kReference, kTarget);
  files["AANDELEN.LST"] += listLine("LAST", "Last field", 'A', 'B') +
                           listLine("TEXT", "Text price", 'A', 'B') +
                           listLine("LINK", "Link", 'A', 'B');
  files["1997.PRN"] += "LAST,D," + kReference + ",1.00,1.00,1.00,20.00\r\n" +
                       quoteLine("TEXT", kReference, "Not found!") +
                       quoteLine("LINK", kReference, "=HYPERLINK(\"http://x/?\"&B31)");
  files["1998.PRN"] += "LAST,D," + kTarget + ",1.00,1.00,1.00,30.00\n" +
                       quoteLine("TEXT", kTarget, "2.00") + quoteLine("LINK", kTarget, "1.00");
  for (const auto& [name, bytes] : files) write(name, bytes);
  std::string out = run({"--csv", kTarget}).out;
  EXPECT_NE(out.find(creating(kCsv)), std::string::npos) << out;
  std::string csv = read(kCsv);
  EXPECT_NE(csv.find(",'=CODE,'@Name,'+,'-,10.00,11.00,10,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",LAST,Last field,A,B,20.00,30.00,50,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",TEXT,Text price,A,B,Not found!,2.00,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",\"'=HYPERLINK(\"\"http://x/?\"\"&B31)\",1.00,"), std::string::npos) << csv;
  for (const Row& row : parseCsv(csv)) {
    for (const std::string& field : row) {
      EXPECT_EQ(field.find_first_of("\r\n"), std::string::npos) << field;
    }
  }
  // The report as without the option.
  std::string report = read(kTarget);
  std::remove(dir.file(kTarget).c_str());
  EXPECT_EQ(run({kTarget}).out, out.substr(0, out.size() - creating(kCsv).size()));
  EXPECT_EQ(read(kTarget), report);
}

// A reference quote whose price text reads "Not found!" leaves its stock out of the report
// without a message, as a missing price would; its CSV row says why, unranked: it cannot be
// ranked, or it has no target quote.
TEST_F(ExtraFilesTest, AReferencePriceThatReadsNotFoundIsNeitherRankedNorSkipped) {
  std::map<std::string, std::string> files = exchangeFiles(market, kReference, kTarget);
  files["AANDELEN.LST"] +=
      listLine("NFREF", "Reads not found", 'A', 'T') + listLine("NFNOT", "And no target", 'B', 'T');
  files["1997.PRN"] +=
      quoteLine("NFREF", kReference, "Not found!") + quoteLine("NFNOT", kReference, "Not found!");
  files["1998.PRN"] += quoteLine("NFREF", kTarget, "5.00");
  for (const auto& [name, bytes] : files) write(name, bytes);
  std::string out = run({"--csv", kTarget}).out;
  EXPECT_EQ(out.find("Skipped"), std::string::npos) << out;
  EXPECT_EQ(read(kTarget), marketReport);
  std::string csv = read(kCsv);
  EXPECT_NE(csv.find("\r\n19980325,19970317,,NFREF,Reads not found,A,T,Not found!,5.00,,30,N,"
                     "cannot be ranked\r\n"),
            std::string::npos)
      << csv;
  EXPECT_NE(csv.find("\r\n19980325,19970317,,NFNOT,And no target,B,T,Not found!,,,30,N,"
                     "no target quote\r\n"),
            std::string::npos)
      << csv;
}

TEST_F(ExtraFilesTest, OlderFilesAreReplacedAndPlantedLinksNotFollowed) {
  if (kOnWindows) GTEST_SKIP() << "links need POSIX";
  writeExchange(market);
  write(kCsv, "old csv\n");
  write("elsewhere", "keep me\n");
  ASSERT_EQ(::symlink("elsewhere", dir.file(kSvg).c_str()), 0);
  EXPECT_EQ(run({"--csv", "--chart", kTarget}).out, upToReport() + creating(kCsv) + creating(kSvg));
  EXPECT_EQ(read(kCsv), marketCsv);
  EXPECT_EQ(read("elsewhere"), "keep me\n");
  EXPECT_EQ(files()[kSvg].rfind("<?xml", 0), 0u);  // a file of its own, no longer the link
}

TEST_F(ExtraFilesTest, AFileThatCannotBeWrittenLeavesTheReportAndTheOtherFile) {
  writeExchange(market);
  const struct {
    std::string folder;  // a directory of this name takes the file's place
    std::string out;
    std::string other;
  } cases[] = {
      {kCsv, creating(kCsv) + cannotWrite(kCsv) + creating(kSvg), kSvg},
      {kSvg, creating(kCsv) + creating(kSvg) + cannotWrite(kSvg), kCsv},
  };
  for (const auto& c : cases) {
    TempDir fresh;
    for (const auto& [name, bytes] : exchangeFiles(market, kReference, kTarget)) {
      writeFile(fresh.file(name), bytes);
    }
    ASSERT_EQ(::mkdir(fresh.file(c.folder).c_str(), 0755), 0);
    writeFile(fresh.file(c.folder + "/inside"), "x");
    EXPECT_EQ(runStockscreen(fresh.path(), {"--csv", "--chart", kTarget}).out, upToReport() + c.out)
        << c.folder;
    EXPECT_EQ(readFile(fresh.file(kTarget)), marketReport) << c.folder;
    EXPECT_EQ(readFile(fresh.file(c.folder + "/inside")), "x") << c.folder;
    EXPECT_FALSE(readFile(fresh.file(c.other)).empty()) << c.folder;
  }
}

TEST_F(ExtraFilesTest, AFailedWriteLeavesNoPartOfTheFile) {
  if (kOnWindows) GTEST_SKIP() << "a file-size limit (RLIMIT_FSIZE) needs POSIX";
  std::vector<Listed> many;
  for (int i = 0; i < 100; ++i) {
    many.push_back({"S" + std::to_string(i), "Stock", 'A', 'B', "1.00", "2.00"});
  }
  writeExchange(many);
  const struct {
    long limit;  // RLIMIT_FSIZE: the console and the report of 4,200 bytes fit, then
    std::string out;
    bool csvLeft;
  } cases[] = {
      {4300, creating(kCsv) + cannotWrite(kCsv) + creating(kSvg) + cannotWrite(kSvg),
       false},  // the CSV file of 6,422 bytes and the chart not
      {8000, creating(kCsv) + creating(kSvg) + cannotWrite(kSvg), true},  // the chart not
  };
  for (const auto& c : cases) {
    write(kCsv, "old csv\n");
    std::remove(dir.file(kTarget).c_str());
    std::remove(dir.file(kSvg).c_str());
    RunOptions limited;
    limited.fileSizeLimit = c.limit;
    EXPECT_EQ(run({"--csv", "--chart", kTarget}, limited).out, upToReport() + c.out) << c.limit;
    EXPECT_EQ(read(kTarget).size(), 4200u) << c.limit;
    EXPECT_EQ(exists(kCsv), c.csvLeft) << c.limit;
    if (c.csvLeft) {
      EXPECT_EQ(parseCsv(read(kCsv)).size(), 101u) << c.limit;
    }
    EXPECT_FALSE(exists(kSvg)) << c.limit;
  }
}

// A disk that fills up costs the files beside the report, never the report: the report is on
// disk before they take any of its space. Whatever space is left, the report is whole, or
// there is none and nothing beside it; each of the other two files is whole, or absent and
// announced as not written. The files' threads open theirs first where they can, the way a slow
// disk would let them, and take what they can get.
TEST_F(ExtraFilesTest, ANearlyFullDiskCostsOnlyTheFilesBesideTheReport) {
  if (kOnWindows) GTEST_SKIP() << "the disk's space is limited with LD_PRELOAD, on Linux only";
  std::vector<Listed> many;
  for (int i = 0; i < 3000; ++i) {
    many.push_back({"S" + std::to_string(i), "Stock " + std::to_string(i), 'A', i % 2 ? 'B' : 'C',
                    std::to_string(10 + i % 7) + ".00", std::to_string(11 + i % 5) + ".25"});
  }
  writeExchange(many);
  const std::vector<std::string> args = {"--csv", "--chart", kTarget};
  const std::string normalOut = run(args).out;
  const std::map<std::string, std::string> normal = files();
  const std::size_t report = normal.at(kTarget).size(), csv = normal.at(kCsv).size(),
                    svg = normal.at(kSvg).size();
  ASSERT_GT(report, 64u * 1024u);
  for (std::size_t space : {report / 2, report - 1, report, report + 1, report + csv / 2,
                            report + csv, report + svg, report + csv + svg - 1}) {
    SCOPED_TRACE("space for " + std::to_string(space) + " bytes");
    for (const std::string& name : {kTarget, kCsv, kSvg}) std::remove(dir.file(name).c_str());
    RunOptions options;
    options.environment =
        faultLibraryEnvironment({"FAULT_SPACE=" + std::to_string(space), "FAULT_HOLD_MAIN=50"});
    std::string out = run(args, options).out;
    std::map<std::string, std::string> left = files();
    if (space < report) {
      std::string created = creating(kTarget);
      ASSERT_NE(normalOut.find(created), std::string::npos);
      EXPECT_EQ(out, normalOut.substr(0, normalOut.find(created) + created.size()) +
                         cannotWrite(kTarget));
      EXPECT_FALSE(left.contains(kTarget) || left.contains(kCsv) || left.contains(kSvg));
      continue;
    }
    EXPECT_EQ(left[kTarget], normal.at(kTarget));
    std::string expected = normalOut;
    for (const std::string& name : {kCsv, kSvg}) {
      if (left.contains(name)) {
        EXPECT_EQ(left[name], normal.at(name)) << name;
      } else {
        std::size_t at = expected.find(creating(name)) + creating(name).size();
        expected.insert(at, cannotWrite(name));
      }
    }
    EXPECT_EQ(out, expected);
    if (HasFailure()) return;
  }
}

// Whatever fails on the thread that makes a file (an open, a write, a flush, memory) leaves the
// whole file to the run's own thread, which writes it as a run without threads would.
TEST_F(ExtraFilesTest, AFailureOnTheThreadOfAFileLeavesTheFileToTheRun) {
  if (kOnWindows) GTEST_SKIP() << "the failures are injected with LD_PRELOAD, on Linux only";
  writeExchange(market);
  std::string expected = upToReport() + creating(kCsv) + creating(kSvg);
  for (const std::string kind : {"open", "write", "malloc", "flush-file", "flush-directory"}) {
#ifdef STOCKSCREEN_SANITIZED
    if (kind == "malloc") continue;  // the sanitizer's allocator cannot be interposed
#endif
    ReachableFaults faults({"FAULT_AHEAD=1", "FAULT_KIND=" + kind});
    auto runOnce = [&](const RunOptions& options) {
      for (const std::string& name : {kTarget, kCsv, kSvg}) std::remove(dir.file(name).c_str());
      return run({"--csv", "--chart", kTarget}, options);
    };
    ASSERT_EQ(runOnce(faults.counting()).out, expected) << kind;
    std::string svg = read(kSvg);
    unsigned long reached = faults.reached();
    ASSERT_GT(reached, 0u) << kind << ": no call of this kind on the files' threads";
    faults.failEach(reached, [&](unsigned long at, const RunOptions& failing) {
      SCOPED_TRACE(kind + " call " + std::to_string(at));
      EXPECT_EQ(runOnce(failing).out, expected);
      EXPECT_EQ(read(kTarget), marketReport);
      EXPECT_EQ(read(kCsv), marketCsv);
      EXPECT_EQ(read(kSvg), svg);
    });
    if (HasFailure()) return;
  }
}

// Killed anywhere, a run with the options leaves beside a new report the new CSV file and
// chart or none, never the older run's, beside the older report the older files or none, and
// without a report neither; a run without them leaves the older files alone.
TEST_F(ExtraFilesTest, AKilledRunLeavesNoOlderFileBesideANewReport) {
  if (kOnWindows) GTEST_SKIP() << "the kills are injected with LD_PRELOAD, on Linux only";
  writeExchange(market);
  const std::string oldReport = "old report\r\n", oldCsv = "old csv\n", oldSvg = "old svg\n";
  auto writeOlderFiles = [&] {
    for (const std::string& name : {kTarget, kCsv, kSvg}) std::remove(dir.file(name).c_str());
    write(kTarget, oldReport);
    write(kCsv, oldCsv);
    write(kSvg, oldSvg);
  };
  writeOlderFiles();
  std::string plainOut = run({kTarget}).out;
  EXPECT_EQ(read(kTarget), marketReport);
  EXPECT_EQ(read(kCsv), oldCsv);
  EXPECT_EQ(read(kSvg), oldSvg);
  writeOlderFiles();
  ASSERT_EQ(run({"--csv", "--chart", kTarget}).out, plainOut + creating(kCsv) + creating(kSvg));
  const std::string newSvg = read(kSvg);
  ReachableFaults kills({"FAULT_KIND=kill"});
  writeOlderFiles();
  ASSERT_EQ(runStockscreen(dir.path(), {"--csv", "--chart", kTarget}, kills.counting()).exitStatus,
            0);
  // Two calls past the last, where the run is complete.
  kills.failEach(kills.reached() + 2, [&](unsigned long at, const RunOptions& killing) {
    for (int repeat = 0; repeat < 3; ++repeat) {
      SCOPED_TRACE("killed at call " + std::to_string(at));
      writeOlderFiles();
      runStockscreen(dir.path(), {"--csv", "--chart", kTarget}, killing);
      std::map<std::string, std::string> left = files();
      if (!left.contains(kTarget)) {
        EXPECT_FALSE(left.count(kCsv)) << "a CSV file without its report: " << left[kCsv];
        EXPECT_FALSE(left.count(kSvg)) << "a chart without its report: " << left[kSvg];
      } else if (left[kTarget] == oldReport) {
        EXPECT_TRUE(!left.contains(kCsv) || left[kCsv] == oldCsv) << left[kCsv];
        EXPECT_TRUE(!left.contains(kSvg) || left[kSvg] == oldSvg) << left[kSvg];
      } else {
        EXPECT_EQ(left[kTarget], marketReport);
        EXPECT_TRUE(!left.contains(kCsv) || left[kCsv] == marketCsv) << left[kCsv];
        EXPECT_TRUE(!left.contains(kSvg) || left[kSvg] == newSvg) << left[kSvg];
      }
      if (HasFailure()) return;
    }
  });
}

// Memory that runs out at any allocation: before the report, the run stops with the memory
// message and no report; once the report is there, a file beside it that could not be made is
// "Error: cannot write file" with its name, and the report stays.
TEST_F(ExtraFilesTest, MemoryThatRunsOutAfterTheReportIsAFileThatCannotBeWritten) {
  if (kOnWindows) GTEST_SKIP() << "the failures are injected with LD_PRELOAD, on Linux only";
#ifdef STOCKSCREEN_SANITIZED
  GTEST_SKIP() << "the sanitizer's allocator cannot be interposed";
#endif
  writeExchange(market);
  ReachableFaults allocations({"FAULT_KIND=malloc"});
  auto runOnce = [&](const RunOptions& options) {
    for (const std::string& name : {kTarget, kCsv, kSvg}) std::remove(dir.file(name).c_str());
    return run({"--csv", "--chart", kTarget}, options);
  };
  const std::string complete = upToReport() + creating(kCsv) + creating(kSvg);
  // On one processor the run's own thread makes the files, as it does whenever a thread fails.
  OneProcessor oneProcessor;
  ASSERT_EQ(runOnce(allocations.counting()).out, complete);
  unsigned long afterReport = 0;
  allocations.failEach(allocations.reached(), [&](unsigned long at, const RunOptions& failing) {
    SCOPED_TRACE("allocation " + std::to_string(at) + " failed");
    std::string out = runOnce(failing).out;
    if (!exists(kTarget)) {
      EXPECT_EQ(out.find(creating(kCsv)), std::string::npos) << out;
      return;
    }
    ++afterReport;
    EXPECT_EQ(read(kTarget), marketReport);
    EXPECT_EQ(out.find("memory"), std::string::npos) << out;
    std::string expected = upToReport() + creating(kCsv) + (exists(kCsv) ? "" : cannotWrite(kCsv)) +
                           creating(kSvg) + (exists(kSvg) ? "" : cannotWrite(kSvg));
    EXPECT_EQ(out, expected);
    if (exists(kCsv)) {
      EXPECT_EQ(read(kCsv), marketCsv);
    }
  });
  EXPECT_GT(afterReport, 0u);
}

TEST_F(ExtraFilesTest, ARunThatStopsBeforeTheReportWritesNeither) {
  writeExchange(market);
  write(kCsv, "old csv\n");
  std::string tooMany = console("Error: only YYYYMMDD can be used as an argument\n");
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {"an option twice", {"--csv", "--csv", kTarget}, tooMany},
      {"an option after the date",
       {"--csv", kTarget, "--chart"},
       console("Error: option --chart must come before the date or --from\n")},
      {"the date before an option",
       {kTarget, "--csv"},
       console("Error: option --csv must come before the date or --from\n")},
      {"a date without quote files",
       {"--csv", "--chart", "20300101"},
       console("Error: file 2029.PRN does not exist\n")},
  };
  auto before = files();
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.args).out, c.out) << c.what;
    EXPECT_EQ(files(), before) << c.what;
  }
  // The report's name taken by a directory: the report stops the run, and nothing follows it.
  // The older CSV file went before it, as it goes before every older report.
  ASSERT_EQ(::mkdir(dir.file(kTarget).c_str(), 0755), 0);
  write(kTarget + "/inside", "x");
  before = files();
  before.erase(kCsv);
  EXPECT_EQ(run({"--csv", "--chart", kTarget}).out,
            consoleUpToSorting("19970316") +
                console("Already existing file " + kTarget +
                        " will be deleted.\n"
                        "Error (SYS" +
                        kDirectoryDeleteError + "): cannot delete file " + kTarget + "\n"));
  EXPECT_EQ(files(), before);
}

// Few descriptors or few processors change nothing: every run writes the report and both files
// as the run without limits does. A thread of each file takes a descriptor of the budget, which
// keeps those the run's own thread needs, and each thread of the pool is joined once.
TEST_F(ExtraFilesTest, FewDescriptorsOrProcessorsChangeNoFile) {
  if (kOnWindows) GTEST_SKIP() << "descriptor limits and processor sets need POSIX";
#if defined(STOCKSCREEN_SANITIZED) || defined(STOCKSCREEN_EMULATOR)
  GTEST_SKIP() << "the sanitizer or the emulator needs descriptors of its own";
#endif
  for (const char* name : {"2025.PRN", "2026.PRN", "AANDELEN.LST"}) {
    write(name, readFile(std::string(STOCKSCREEN_EXAMPLES) + "/" + name));
  }
  const std::vector<std::string> args = {"--csv", "--chart", "20261231"};
  const std::vector<std::string> written = {"20261231", "20261231.csv", "20261231.svg"};
  auto runFresh = [&](const RunOptions& options) {
    for (const std::string& name : written) std::remove(dir.file(name).c_str());
    return run(args, options);
  };
  RunOptions unlimited;
  unlimited.timeLimit = 20;  // a run that hangs fails the test
  std::string normal = runFresh(unlimited).out;
  std::map<std::string, std::string> files;
  for (const std::string& name : written) files[name] = read(name);
  struct Case {
    std::string what;
    RunOptions options;
    int repeats;
  };
  std::vector<Case> cases;
  for (long limit = 4; limit <= 12; ++limit) {
    RunOptions options = unlimited;
    options.openFileLimit = limit;
    cases.push_back({std::to_string(limit) + " descriptors", options, 2});
    // The threads open their files first and hold them while the run's own thread opens its.
    options.environment = faultLibraryEnvironment({"FAULT_HOLD_AHEAD=10"});
    cases.push_back({std::to_string(limit) + " descriptors, held by the threads", options, 1});
  }
  for (unsigned processors = 1; processors <= 4; ++processors) {
    RunOptions options = unlimited;
    options.processors = processors;
    cases.push_back({std::to_string(processors) + " processors", options, 3});
  }
  for (const Case& c : cases) {
    for (int repeat = 0; repeat < c.repeats; ++repeat) {
      RunResult result = runFresh(c.options);
      EXPECT_EQ(result.signal, 0) << c.what;
      EXPECT_EQ(result.out, normal) << c.what;
      for (const std::string& name : written) EXPECT_EQ(read(name), files[name]) << c.what << name;
      if (HasFailure()) return;
    }
  }
}

// The example exchange's CSV file, read back: one row per listed stock, the ranked ones in the
// report's order with its prices, the others with the reason the console gave.
TEST_F(ExtraFilesTest, TheExampleExchangesCsvAgreesWithTheReportAndTheStockList) {
  if (kOnWindows) GTEST_SKIP() << "the examples are copied by path; Windows compares them in CI";
  for (const char* name : {"2025.PRN", "2026.PRN", "AANDELEN.LST"}) {
    write(name, readFile(std::string(STOCKSCREEN_EXAMPLES) + "/" + name));
  }
  const std::string date = "20261231";
  std::string out = run({"--chart", "--csv", date}).out;
  ASSERT_NE(out.find(console("\nFile " + date + " is being created\nFile " + date +
                             ".csv is being created\nFile " + date + ".svg is being created\n")),
            std::string::npos)
      << out;

  struct ListEntry {
    std::string code, name;
    char rankClass, group;
  };
  std::vector<ListEntry> list;
  std::istringstream listText(read("AANDELEN.LST"));
  auto trimmed = [](std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
    return text;
  };
  for (std::string line; std::getline(listText, line);) {
    list.push_back({trimmed(line.substr(0, 10)), trimmed(line.substr(10, 20)), line[45], line[50]});
  }

  std::vector<Row> rows = parseCsv(read(date + ".csv"));
  ASSERT_EQ(rows.size(), list.size() + 1);
  EXPECT_EQ(rows[0], parseCsv(kHeaderRow)[0]);
  rows.erase(rows.begin());
  // Every row starts with the run's two days; the reference trading day is one of the year before.
  const std::string referenceDay = rows.empty() ? "" : rows[0][1];
  for (Row& row : rows) {
    ASSERT_GE(row.size(), 2u);
    EXPECT_EQ(row[0], date);
    EXPECT_EQ(row[1], referenceDay);
    EXPECT_EQ(row[1].size(), 8u);
    EXPECT_EQ(row[1].substr(0, 4), "2025");
    row.erase(row.begin(), row.begin() + 2);
  }

  std::istringstream report(read(date));
  std::set<std::string> seen;
  std::map<std::string, float> averages;
  std::size_t listPosition = 0;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const Row& row = rows[k];
    ASSERT_EQ(row.size(), 11u);
    std::string what = "row " + std::to_string(k + 1) + " " + row[1];
    EXPECT_TRUE(seen.insert(row[1]).second) << what;
    auto entry = std::find_if(list.begin(), list.end(),
                              [&](const ListEntry& e) { return e.code == row[1]; });
    ASSERT_NE(entry, list.end()) << what;
    EXPECT_EQ(row[2], entry->name) << what;
    EXPECT_EQ(row[3], std::string(1, entry->rankClass)) << what;
    EXPECT_EQ(row[4], std::string(1, entry->group)) << what;
    if (row[10] == "ranked") {
      EXPECT_EQ(row[0], std::to_string(k + 1)) << what;
      std::string line;
      ASSERT_TRUE(std::getline(report, line)) << what;
      char price[32];
      std::snprintf(price, sizeof price, "%10s\r", row[6].c_str());
      EXPECT_EQ(line, (row[1] + std::string(10 - row[1].size(), ' ')) +
                          (row[2] + std::string(20 - row[2].size(), ' ')) + price)
          << what;
      double expected =
          (std::strtod(row[6].c_str(), nullptr) / std::strtod(row[5].c_str(), nullptr) - 1) * 100;
      float change = std::strtof(row[7].c_str(), nullptr);
      EXPECT_NEAR(change, expected, 1e-4) << what;
      float average = std::strtof(row[8].c_str(), nullptr);
      // Each the shortest text that reads back as its float, not as a double.
      EXPECT_EQ(row[7], shortestText(change)) << what;
      EXPECT_EQ(row[8], shortestText(average)) << what;
      EXPECT_EQ(row[9], change < average ? "J" : "N") << what;
      auto [known, fresh] = averages.emplace(row[4], average);
      EXPECT_EQ(known->second, average) << what << ": one average per group";
    } else {
      EXPECT_EQ(row[0], "") << what;
      EXPECT_EQ(row[7], "") << what;
      EXPECT_EQ(row[9], "N") << what;
      ASSERT_TRUE(row[10] == "no reference quote" || row[10] == "no target quote") << what;
      EXPECT_NE(out.find("*** Skipped: " + row[2] + "\r\n"), std::string::npos) << what;
      std::size_t position = static_cast<std::size_t>(entry - list.begin());
      EXPECT_GT(position + 1, listPosition) << what << ": the unranked rows in list order";
      listPosition = position + 1;
    }
  }
  std::string rest;
  EXPECT_FALSE(std::getline(report, rest)) << "a report line without its CSV row: " << rest;
  expectWellFormedXml(dir.file(date + ".svg"));
}

// The example exchange's chart of 20261218: its axis, from -60 to +100 percent in steps of 20,
// holds every ranked stock up to the largest change (DRENTRAN, +94.20 percent), which is within
// three interquartile ranges of the upper quartile, so none is drawn beyond it.
TEST_F(ExtraFilesTest, TheExampleExchangesChartHoldsEveryStockOnItsAxis) {
  if (kOnWindows) GTEST_SKIP() << "the examples are copied by path; Windows compares them in CI";
  for (const char* name : {"2025.PRN", "2026.PRN", "AANDELEN.LST"}) {
    write(name, readFile(std::string(STOCKSCREEN_EXAMPLES) + "/" + name));
  }
  const std::string date = "20261218", svgName = date + ".svg";
  std::string out = run({"--chart", date}).out;
  ASSERT_NE(out.find(creating(svgName)), std::string::npos) << out;
  std::string svg = read(svgName);
  const std::pair<const char*, const char*> ticks[] = {
      {"150.0", "-60%"}, {"251.3", "-40%"}, {"352.5", "-20%"},
      {"453.8", "0%"},   {"555.0", "+20%"}, {"656.3", "+40%"},
      {"757.5", "+60%"}, {"858.8", "+80%"}, {"960.0", "+100%"},
  };
  std::string upperRow;
  for (const auto& [x, value] : ticks) {
    upperRow += "<text x=\"" + std::string(x) + "\" y=\"100.0\">" + value + "</text>";
  }
  std::size_t upper = svg.rfind('\n', svg.find(" y=\"100.0\">")) + 1;
  EXPECT_EQ(svg.substr(upper, svg.find('\n', upper) - upper), upperRow);
  EXPECT_NE(svg.find("<title>DRENTRAN: +94.20%</title></circle>"), std::string::npos);
  EXPECT_EQ(svg.find("(beyond the axis)"), std::string::npos);
  expectWellFormedXml(dir.file(svgName));
}

// With --chart a range writes its chart beside its follow-up file, named after the same days and
// announced after it: whole, a tooltip of each day's marked stocks' change, well-formed. A range
// that writes no follow-up file (every day stops, since 2024.PRN is missing) writes no chart.
TEST_F(ExtraFilesTest, ARangesChartStandsBesideItsFollowupFile) {
  if (kOnWindows) GTEST_SKIP() << "the examples are copied by path; Windows compares them in CI";
  for (const char* name : {"2025.PRN", "2026.PRN", "AANDELEN.LST"}) {
    write(name, readFile(std::string(STOCKSCREEN_EXAMPLES) + "/" + name));
  }
  const std::string out = run({"--chart", "--from", "20260302", "20260306"}).out;
  const std::string followup = "20260302-20260306.csv", chart = "20260302-20260306.svg";
  const std::string tail =
      creating(followup) + creating(chart) +
      console("Range 20260302 to 20260306: trading days 5, reports written 5\n");
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  const std::string svg = read(chart);
  EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
  for (const char* day : {"20260302", "20260303", "20260304", "20260305", "20260306"}) {
    EXPECT_NE(svg.find("<title>" + std::string(day) + " marked: "), std::string::npos) << day;
  }
  EXPECT_NE(svg.find("<title>20260302 marked: -18.73%</title>"), std::string::npos);
  EXPECT_NE(svg.find("<title>20260302 not marked, followed: -1.45%</title>"), std::string::npos);
  expectWellFormedXml(dir.file(chart));

  const std::string none = run({"--chart", "--from", "20250101", "20250108"}).out;
  EXPECT_EQ(none.find(".svg is being created"), std::string::npos) << none;
  EXPECT_FALSE(exists("20250102-20250108.svg"));
  EXPECT_FALSE(exists("20250102-20250108.csv"));
}

}  // namespace
}  // namespace stockscreen::testing
