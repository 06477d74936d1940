// The program as the calling application sees it: parameters, files left
// in the private directory, exit status.
#include <gtest/gtest.h>

#include "tests/fixtures.h"
#include "tests/testutil.h"

namespace {

using testutil::Exists;
using testutil::ReadFile;
using testutil::Run;

// Puts the program's path in front of `params` as argv[0]. Apart from the parameter count test,
// callers pass five: call type, private directory, monitor, sort order and run argument.
testutil::RunResult Kalvento(const std::vector<std::string>& params, const std::string& cwd = "") {
  std::vector<std::string> argv = {testutil::KalventoBin()};
  argv.insert(argv.end(), params.begin(), params.end());
  return Run(argv, cwd);
}

TEST(Entry, WrongParameterCountOnlyShowsTheMessage) {
  // Four and six lie on either side of the five parameters that the other tests pass. With those
  // counts the first parameter is "C", so even a valid call type must not get past the count
  // check.
  for (int n : {0, 4, 6}) {
    std::string dir = testutil::TempDir();
    std::vector<std::string> params(n, "C");
    auto r = Kalvento(params, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Kalvento runs from within Paradox\n") << n;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(Exists(dir + "xxxxkve.sc"));
  }
}

TEST(Entry, DeleteRemovesWhicheverCalendarFilesExist) {
  struct Case {
    bool text, print;
  } cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
  for (const auto& c : cases) {
    std::string dir = testutil::TempDir();
    if (c.text) testutil::WriteFile(dir + "xxkvent1.sc", "a\r\n");
    if (c.print) testutil::WriteFile(dir + "xxkvent2.sc", "b\r\n");
    // A bystander with the same extension shows that the delete goes by file name and does not
    // sweep up every .sc file.
    testutil::WriteFile(dir + "other.sc", "c");
    auto r = Kalvento({"D", dir, "Color", "ascii", ""});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(Exists(dir + "xxkvent1.sc"));
    EXPECT_FALSE(Exists(dir + "xxkvent2.sc"));
    EXPECT_TRUE(Exists(dir + "other.sc"));
    // A calendar file that is already gone is no error: the last case has neither file and still
    // must leave no report.
    EXPECT_FALSE(Exists(dir + "xxxxkve.sc"));
  }
}

TEST(Entry, NoneMeansTheCurrentDirectoryAndOnlyInUpperCase) {
  std::string dir = testutil::TempDir();
  testutil::WriteFile(dir + "xxkvent1.sc", "a");
  testutil::WriteFile(dir + "nonexxkvent1.sc", "a");
  // Lower-case "none" is an ordinary directory text put straight in front of the file name, which
  // gives "nonexxkvent1.sc" in the current directory. The plain xxkvent1.sc has to survive this
  // call, because the next one needs it as its target.
  EXPECT_EQ(Kalvento({"Delete", "none", "Color", "ascii", ""}, dir).status, 0);
  EXPECT_TRUE(Exists(dir + "xxkvent1.sc"));
  EXPECT_FALSE(Exists(dir + "nonexxkvent1.sc"));
  EXPECT_EQ(Kalvento({"D", "NONE", "Color", "ascii", ""}, dir).status, 0);
  EXPECT_FALSE(Exists(dir + "xxkvent1.sc"));
}

TEST(Entry, OtherCallTypesStartAndStopTheEngineOnly) {
  // None of these begins with the C or D that the other tests use for a calendar or a delete; the
  // empty type must not upset the program either.
  for (std::string type : {"v", "", "X"}) {
    std::string dir = testutil::TempDir();
    auto r = Kalvento({type, dir, "Color", "ascii", ""});
    EXPECT_EQ(r.status, 0) << type << r.err;
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_FALSE(Exists(dir + "xxxxkve.sc"));
  }
}

TEST(Entry, EngineFailureLeavesTheMessageAlone) {
  std::string dir = testutil::TempDir();
  // The directory holds no tables, so the run fails early. The report goes to the error file while
  // the exit status stays 0, so a caller has to look at the file.
  auto r = Kalvento({"C", dir, "Color", "ascii", ""});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir + "xxxxkve.sc"), "Table was not found\r\n");
}

// Failures of a calendar run as the calling application sees them: the
// one line of the error file, exit status 0.
TEST(Entry, CalendarRunFailuresEndInTheErrorFile) {
  // One data table with a single entry, dated inside the January 1994 range of the default
  // specification.
  const std::string data = "Date:D,Text:A20\n1994-01-05,a\n";
  // Each case spoils one thing in an otherwise valid specification. The nine-week case also moves
  // the check mark from Calendar-Month to Calendar-Spec, and /dev/full is a device on which each
  // write fails with ENOSPC.
  struct Case {
    std::string what;
    fixtures::SpecTable spec;
    std::string line;
  } cases[] = {
      {"missing field", fixtures::SpecTable().Omit("PageLength"), "Invalid field name"},
      {"first weekday 9", fixtures::SpecTable().Set("FirstDOW", "9"), "201 Range check"},
      {"missing data table", fixtures::SpecTable().Records(2), "Table was not found"},
      {"missing language column", fixtures::SpecTable().Set("Language", "Klingon"),
       "Invalid field name"},
      {"unknown destination", fixtures::SpecTable().Set("Dest", "X"), "201 Range check"},
      {"nine weeks a page",
       fixtures::SpecTable().Set("Calendar-Month", "").Set("Calendar-Spec", "\xE2\x88\x9A").Set("WeeksPerPage", "9"),
       "201 Range check"},
      {"no room for a box row", fixtures::SpecTable().Set("PageLength", "10"), "201 Range check"},
      {"no columns", fixtures::SpecTable().Set("PageWidth", "0"), "201 Range check"},
      {"printer port fails", fixtures::SpecTable().Set("Dest", "P").Set("Port", "/dev/full"),
       "160 Printer not ready"},
  };
  for (const auto& c : cases) {
    std::string dir = testutil::TempDir();
    // Only "in3" is made from this list, so the case with two records lacks the table for its
    // second one.
    fixtures::MakeRun(dir, c.spec, {data});
    auto r = Kalvento({"C", dir, "Color", "ascii", ""});
    EXPECT_EQ(r.status, 0) << c.what << r.err;
    EXPECT_EQ(ReadFile(dir + "xxxxkve.sc"), c.line + "\r\n") << c.what;
  }
}

TEST(Entry, ErrorFileThatCannotBeWrittenEndsWithItsCode) {
  // The subdirectory is never created, so the error file has nowhere to go. This is the one case
  // here where the exit status carries the failure.
  std::string dir = testutil::TempDir() + "missing/";
  auto r = Kalvento({"C", dir, "Color", "ascii", ""});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("Runtime error 3"), std::string::npos) << r.err;
}

TEST(Entry, NormalEndLeavesAnOldErrorFileAlone) {
  std::string dir = testutil::TempDir();
  // The old text must come through unchanged, neither removed nor emptied, when a run of type "X"
  // has nothing to report.
  testutil::WriteFile(dir + "xxxxkve.sc", "old\r\n");
  EXPECT_EQ(Kalvento({"X", dir, "Color", "ascii", ""}).status, 0);
  EXPECT_EQ(ReadFile(dir + "xxxxkve.sc"), "old\r\n");
}

}  // namespace
