// What Windows does differently at the report's name, run end to end: a read-only report and
// one that another program holds open are not deleted, and the SYS message carries the Win32
// error; a run that starts without standard output still writes exactly its report.
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "e2e/exchange.h"
#include "e2e/run_binary.h"

namespace stockscreen::testing {
namespace {

const std::string kTarget = "19980325", kReference = "19970317";

class WindowsTest : public RunTest {
 protected:
  void SetUp() override {
    write("1997.PRN", kHeader + indexLine(kReference) + quoteLine("ABN", kReference, "10.00"));
    write("1998.PRN", kHeader + indexLine(kTarget) + quoteLine("ABN", kTarget, "12.00"));
    write("AANDELEN.LST", listLine("ABN", "ABN AMRO", 'A', 'B'));
  }

  const std::string upToReport = consoleUpToSorting("19970316");
  const std::string report = console("ABN       ABN AMRO                 12.00\n");
};

TEST_F(WindowsTest, AReportThatCannotBeDeletedStaysInPlace) {
  const struct {
    const char* what;
    bool readOnly;
    std::string error;
  } cases[] = {
      {"a read-only report", true, "0005"},                    // ERROR_ACCESS_DENIED
      {"a report another program holds open", false, "0032"},  // ERROR_SHARING_VIOLATION
  };
  for (const auto& c : cases) {
    write(kTarget, "old report\n");
    auto before = files();
    HANDLE holder = INVALID_HANDLE_VALUE;
    if (c.readOnly) {
      ASSERT_TRUE(::SetFileAttributesA(dir.file(kTarget).c_str(), FILE_ATTRIBUTE_READONLY));
    } else {
      holder = ::CreateFileA(dir.file(kTarget).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    }
    EXPECT_EQ(run({kTarget}).out,
              upToReport + console("Already existing file 19980325 will be deleted.\n"
                                   "Error (SYS" +
                                   c.error + "): cannot delete file 19980325\n"))
        << c.what;
    if (holder != INVALID_HANDLE_VALUE) ::CloseHandle(holder);
    ::SetFileAttributesA(dir.file(kTarget).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(files(), before) << c.what;  // the old report, and no temporary file
  }
}

TEST_F(WindowsTest, WithoutStandardOutputTheReportIsWritten) {
  write(kTarget, "old report\n");
  RunOptions closed;
  closed.closedDescriptors = {1};
  EXPECT_EQ(run({kTarget}, closed).out, "");
  EXPECT_EQ(read(kTarget), report);
  EXPECT_EQ(files().size(), 4u);
}

}  // namespace
}  // namespace stockscreen::testing
