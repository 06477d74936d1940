// The program as the calling application sees it: parameters, files left
// in the private directory, exit status.
#include <gtest/gtest.h>

#include "tests/fixtures.h"
#include "tests/testutil.h"

namespace {

using testutil::Exists;
using testutil::ReadFile;
using testutil::Run;

testutil::RunResult Kalvento(const std::vector<std::string>& params, const std::string& cwd = "") {
  std::vector<std::string> argv = {testutil::KalventoBin()};
  argv.insert(argv.end(), params.begin(), params.end());
  return Run(argv, cwd);
}

TEST(Entry, WrongParameterCountOnlyShowsTheMessage) {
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
    testutil::WriteFile(dir + "other.sc", "c");
    auto r = Kalvento({"D", dir, "Color", "ascii", ""});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(Exists(dir + "xxkvent1.sc"));
    EXPECT_FALSE(Exists(dir + "xxkvent2.sc"));
    EXPECT_TRUE(Exists(dir + "other.sc"));
    EXPECT_FALSE(Exists(dir + "xxxxkve.sc"));
  }
}

TEST(Entry, NoneMeansTheCurrentDirectoryAndOnlyInUpperCase) {
  std::string dir = testutil::TempDir();
  testutil::WriteFile(dir + "xxkvent1.sc", "a");
  testutil::WriteFile(dir + "nonexxkvent1.sc", "a");
  EXPECT_EQ(Kalvento({"Delete", "none", "Color", "ascii", ""}, dir).status, 0);
  EXPECT_TRUE(Exists(dir + "xxkvent1.sc"));
  EXPECT_FALSE(Exists(dir + "nonexxkvent1.sc"));
  EXPECT_EQ(Kalvento({"D", "NONE", "Color", "ascii", ""}, dir).status, 0);
  EXPECT_FALSE(Exists(dir + "xxkvent1.sc"));
}

TEST(Entry, OtherCallTypesStartAndStopTheEngineOnly) {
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
  auto r = Kalvento({"C", dir, "Color", "ascii", ""});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir + "xxxxkve.sc"), "Table was not found\r\n");
}

TEST(Entry, RunTimeFailureWithAMessageLeavesCodeAndMessage) {
  std::string dir = testutil::TempDir();
  fixtures::SpecTable spec;
  spec.Set("FirstDOW", "9");
  testutil::MakeTable(dir + "xxxkvent", spec.Csv());
  auto r = Kalvento({"C", dir, "Color", "ascii", ""});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir + "xxxxkve.sc"), "201 Range check\r\n");
}

TEST(Entry, MissingFieldEndsInTheEngineMessage) {
  std::string dir = testutil::TempDir();
  fixtures::SpecTable spec;
  spec.Omit("PageLength");
  testutil::MakeTable(dir + "xxxkvent", spec.Csv());
  EXPECT_EQ(Kalvento({"C", dir, "Color", "ascii", ""}).status, 0);
  EXPECT_EQ(ReadFile(dir + "xxxxkve.sc"), "Invalid field name\r\n");
}

TEST(Entry, ErrorFileThatCannotBeWrittenEndsWithItsCode) {
  std::string dir = testutil::TempDir() + "missing/";
  auto r = Kalvento({"C", dir, "Color", "ascii", ""});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("Runtime error 3"), std::string::npos) << r.err;
}

TEST(Entry, NormalEndLeavesAnOldErrorFileAlone) {
  std::string dir = testutil::TempDir();
  testutil::WriteFile(dir + "xxxxkve.sc", "old\r\n");
  EXPECT_EQ(Kalvento({"X", dir, "Color", "ascii", ""}).status, 0);
  EXPECT_EQ(ReadFile(dir + "xxxxkve.sc"), "old\r\n");
}

}  // namespace
