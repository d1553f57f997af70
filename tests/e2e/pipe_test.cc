// Quote files that are named pipes (POSIX only, left out of the Windows build): each reading
// of one takes its bytes once, from the start, as it reads a regular file, so that a run over
// pipes prints and writes what a run over the same files does, with a date and without one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "e2e/exchange.h"
#include "e2e/run_binary.h"

namespace stockscreen::testing {
namespace {

// A named pipe that gives `bytes` to every reading that opens it, one after the other, until
// it is destroyed.
class PipeWriter {
 public:
  PipeWriter(const std::string& path, const std::string& bytes) : path_(path), bytes_(bytes) {
    if (::mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("mkfifo " + path);
    thread_ = std::thread([this] { serve(); });
  }
  ~PipeWriter() {
    stop_ = true;
    // A reader of its own lets a writer that waits for one open, see the stop and end.
    int reader = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    thread_.join();
    if (reader >= 0) ::close(reader);
    std::remove(path_.c_str());
  }
  PipeWriter(const PipeWriter&) = delete;
  PipeWriter& operator=(const PipeWriter&) = delete;

 private:
  void serve() {
    while (!stop_) {
      int fd = ::open(path_.c_str(), O_WRONLY);  // waits for a reading to open the pipe
      if (fd < 0) return;
      if (!stop_) writeAll(fd);
      ::close(fd);
      // The reading that took these bytes sees their end before the next one is offered.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  void writeAll(int fd) {
    for (std::size_t done = 0; done < bytes_.size();) {
      ssize_t written = ::write(fd, bytes_.data() + done, bytes_.size() - done);
      if (written <= 0) return;
      done += static_cast<std::size_t>(written);
    }
  }

  std::string path_, bytes_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class PipeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::signal(SIGPIPE, SIG_IGN);  // a reading that stops early must not end the tests
  }

  // An exchange of the clock's year and the year before, with two trading days in each.
  std::map<std::string, std::string> exchange() {
    unsigned year = clockYear();
    std::string current = std::to_string(year), previous = std::to_string(year - 1);
    auto day = [](const std::string& date, const std::string& abn, const std::string& ing) {
      return indexLine(date) + quoteLine("ABN", date, abn) + quoteLine("ING", date, ing);
    };
    return {
        {previous + ".PRN", kHeader + day(previous + "0303", "10.00", "20.00") +
                                day(previous + "0317", "20.00", "10.00")},
        {current + ".PRN", kHeader + day(current + "0320", "21.00", "22.00") +
                               day(current + "0325", "25.00", "24.00")},
        {"AANDELEN.LST", listLine("ABN", "ABN AMRO", 'A', 'B') + listLine("ING", "ING", 'A', 'B')}};
  }

  // The console and every file left by a run over regular files, and by the same run with the
  // file `piped` a named pipe.
  void expectPipeReadAsFile(const std::vector<std::string>& args, const std::string& piped) {
    SCOPED_TRACE(piped + (args.empty() ? " without a date" : " with " + args[0]));
    TempDir regular, fresh;
    for (const auto& [name, bytes] : exchange()) writeFile(regular.file(name), bytes);
    std::string normal = runStockscreen(regular.path(), args).out;
    ASSERT_NE(normal.find("is being created"), std::string::npos) << normal;

    for (const auto& [name, bytes] : exchange()) {
      if (name != piped) writeFile(fresh.file(name), bytes);
    }
    RunResult result;
    {
      PipeWriter pipe(fresh.file(piped), exchange()[piped]);
      result = runStockscreen(fresh.path(), args);
    }
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, normal);
    for (const auto& entry : std::filesystem::directory_iterator(regular.path())) {
      std::string name = entry.path().filename().string();
      if (name == piped) continue;
      EXPECT_EQ(readFile(fresh.file(name)), readFile(entry.path().string())) << name;
    }
  }
};

TEST_F(PipeTest, AQuoteFileThatIsAPipeIsReadAsAFile) {
  std::string current = std::to_string(clockYear()), previous = std::to_string(clockYear() - 1);
  for (const std::string& piped : {current + ".PRN", previous + ".PRN"}) {
    expectPipeReadAsFile({current + "0325"}, piped);
    expectPipeReadAsFile({}, piped);
  }
}

// A range reads each input file more than once, so a pipe among them stops it before its first
// day, with a message that names it, instead of waiting for ever for a second writer. A pipe
// that no one writes shows that nothing is opened before.
TEST_F(PipeTest, ARangeStopsAtAnInputThatIsAPipe) {
  std::string current = std::to_string(clockYear()), previous = std::to_string(clockYear() - 1);
  const std::vector<std::vector<std::string>> ranges = {{current + "0301", current + "0331"},
                                                        {current + "0301"}};
  for (const std::string& piped :
       {current + ".PRN", previous + ".PRN", std::string("AANDELEN.LST")}) {
    for (const std::vector<std::string>& range : ranges) {
      SCOPED_TRACE(piped + " in a range of " + std::to_string(range.size()) + " dates");
      TempDir fresh;
      for (const auto& [name, bytes] : exchange()) {
        if (name != piped) writeFile(fresh.file(name), bytes);
      }
      ASSERT_EQ(::mkfifo(fresh.file(piped).c_str(), 0644), 0);
      std::vector<std::string> args = {"--csv", "--from"};
      args.insert(args.end(), range.begin(), range.end());
      RunOptions options;
      options.timeLimit = 10;
      RunResult result = runStockscreen(fresh.path(), args, options);
      EXPECT_EQ(result.exitStatus, 0);
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(result.out, console("Error: file " + piped +
                                    " is not a regular file, and a range reads it more than "
                                    "once\n"));
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fresh.path()),
                              std::filesystem::directory_iterator()),
                3);
    }
  }
}

}  // namespace
}  // namespace stockscreen::testing
