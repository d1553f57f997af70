// The example lines of the users' documents (README.md, the manual, the packages' READMEs)
// against the program's real output on the example exchange: each example run (a block that
// starts with "$ stockscreen ...") prints the block's lines, and every follow-up row, summary
// line, report line and quote line shown is a line of the real follow-up file, console, report
// or quote files (a follow-up row that ends in ",..." the first fields of one).
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_binary.h"

namespace stockscreen::testing {
namespace {

const std::string kSource = std::string(STOCKSCREEN_EXAMPLES) + "/..";

// A document's lines as a reader sees them: the manual's escapes for a minus, a backslash, a
// double quote and a zero-width break read as the characters, leading blanks left out.
std::vector<std::string> linesOf(const std::string& name) {
  std::string text = readFile(kSource + "/" + name);
  if (name.ends_with(".1")) {
    for (const auto& [escape, character] : std::map<std::string, std::string>{
             {"\\-", "-"}, {"\\e", "\\"}, {"\\(dq", "\""}, {"\\&", ""}}) {
      for (std::size_t at = 0; (at = text.find(escape, at)) != std::string::npos;) {
        text.replace(at, escape.size(), character);
        at += character.size();
      }
    }
  }
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line.substr(std::min(line.find_first_not_of(" \t"), line.size())));
  }
  return lines;
}

// The lines of a document and the code spans within them (`...`), each a line that may show.
std::vector<std::string> shownTextsOf(const std::vector<std::string>& lines) {
  std::vector<std::string> shown = lines;
  for (const std::string& line : lines) {
    for (std::size_t open = line.find('`'); open != std::string::npos;) {
      std::size_t close = line.find('`', open + 1);
      if (close == std::string::npos) break;
      shown.push_back(line.substr(open + 1, close - open - 1));
      open = line.find('`', close + 1);
    }
  }
  return shown;
}

// The lines of `text`, CR LF or LF ended, without their line ends.
std::set<std::string> setOfLines(const std::string& text) {
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.insert(line);
  }
  return lines;
}

// True when `shown` is one of `lines`, or ends in ",..." and is a line's first fields.
bool isShownLineOf(const std::set<std::string>& lines, const std::string& shown) {
  if (lines.count(shown) == 1) return true;
  if (!shown.ends_with(",...")) return false;
  const std::string start = shown.substr(0, shown.size() - 3);
  auto line = lines.lower_bound(start);
  return line != lines.end() && line->starts_with(start);
}

std::string withoutCr(std::string text) {
  std::erase(text, '\r');
  return text;
}

class DocumentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kOnWindows) GTEST_SKIP() << "the examples are copied by path; Windows compares them in CI";
  }

  // Runs `args` in a fresh copy of the example exchange; its console without CRs, and the file
  // `file` it wrote (empty for none).
  std::string runOnExample(const std::vector<std::string>& args, const std::string& file = "",
                           std::string* written = nullptr) {
    TempDir folder;
    for (const char* name : {"2025.PRN", "2026.PRN", "AANDELEN.LST"}) {
      writeFile(folder.file(name), readFile(std::string(STOCKSCREEN_EXAMPLES) + "/" + name));
    }
    RunResult result = runStockscreen(folder.path(), args);
    EXPECT_EQ(result.exitStatus, 0);
    if (written != nullptr) *written = readFile(folder.file(file));
    return withoutCr(result.out);
  }

  const std::vector<std::string> documents = {"README.md", "stockscreen.1", "packaging/README",
                                              "packaging/windows/README.txt"};
};

// Each block that starts with "$ stockscreen ARGS" in README.md and in the manual, up to the
// block's end, is what that run prints on the example.
TEST_F(DocumentsTest, EachExampleRunPrintsItsBlock) {
  for (const std::string name : {"README.md", "stockscreen.1"}) {
    SCOPED_TRACE(name);
    const std::vector<std::string> lines = linesOf(name);
    int runs = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      if (!lines[k].starts_with("$ stockscreen ")) continue;
      std::vector<std::string> args;
      std::istringstream words(lines[k].substr(14));
      for (std::string word; words >> word;) args.push_back(word);
      std::string shown;
      for (std::size_t line = k + 1;
           line < lines.size() && lines[line] != "```" && lines[line] != ".fi"; ++line) {
        shown += lines[line] + "\n";
      }
      EXPECT_EQ(shown, runOnExample(args)) << lines[k];
      ++runs;
    }
    EXPECT_GT(runs, 0);
  }
}

// Every follow-up row, summary line, report line and quote line that a document shows is one of
// the example's real ones: the follow-up file of December 2026, the consoles of the ranges the
// documents run, the report of 18 December 2026, the lines of the quote files.
TEST_F(DocumentsTest, EveryShownLineIsTheExamplesOwn) {
  std::string followup, report;
  std::string consoles =
      runOnExample({"--from", "20261201", "20261231"}, "20261201-20261231.csv", &followup);
  consoles += runOnExample({"--quiet", "--from", "20251229", "20260109"});
  runOnExample({"20261218"}, "20261218", &report);
  const std::set<std::string> real[] = {
      setOfLines(followup), setOfLines(consoles), setOfLines(report),
      setOfLines(readFile(std::string(STOCKSCREEN_EXAMPLES) + "/2025.PRN") +
                 readFile(std::string(STOCKSCREEN_EXAMPLES) + "/2026.PRN"))};
  const std::regex kinds[] = {
      std::regex(R"(\d{8},\d{8},\d+,\d+,.*)"),
      std::regex(R"((Range \d{8} to \d{8}|No report for \d{8}): .*)"),
      std::regex(R"([A-Z0-9]+ +[A-Z][A-Za-z ]+ +\d+\.\d{2,4})"),
      std::regex(R"([A-Z0-9]+,[A-Z],\d{8},.*)"),
  };
  const char* const what[] = {"follow-up row", "summary line", "report line", "quote line"};
  std::map<std::string, int> shownOfKind;
  for (const std::string& name : documents) {
    for (const std::string& text : shownTextsOf(linesOf(name))) {
      for (std::size_t kind = 0; kind < std::size(kinds); ++kind) {
        if (!std::regex_match(text, kinds[kind])) continue;
        EXPECT_TRUE(isShownLineOf(real[kind], text))
            << name << ": a " << what[kind] << " of no run: " << text;
        ++shownOfKind[name + ": " + what[kind]];
      }
    }
  }
  // What each document shows, so that a changed pattern cannot pass by matching nothing.
  for (const std::string shown :
       {"README.md: follow-up row", "README.md: summary line", "README.md: report line",
        "README.md: quote line", "stockscreen.1: follow-up row", "stockscreen.1: summary line",
        "stockscreen.1: quote line", "packaging/README: summary line",
        "packaging/windows/README.txt: summary line"}) {
    EXPECT_GT(shownOfKind[shown], 0) << shown;
  }
}

}  // namespace
}  // namespace stockscreen::testing
