// The program as the calling application sees it: parameters, files left
// in the private directory, exit status.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/kit.h"

namespace {

using kit::Exists;
using kit::ReadFile;
using kit::Run;

kit::RunResult Kalvento(const std::vector<std::string>& params, const std::string& cwd = "") {
  std::vector<std::string> argv = {kit::KalventoBin()};
  argv.insert(argv.end(), params.begin(), params.end());
  return Run(argv, cwd);
}

TEST(Entry, WrongParameterCountOnlyShowsTheMessage) {
  for (int n : {0, 4, 6}) {
    std::string dir = kit::TempDir();
    std::vector<std::string> params(n, "C");
    auto r = Kalvento(params, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Kalvento runs from within Paradox\n") << n;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(Exists(dir + "xxxxkve.sc"));
  }
}

// --help and -h alone give the short usage on standard output; with other
// parameters they are a wrong count as any other.
TEST(Entry, HelpAloneGivesTheShortUsage) {
  for (const char* option : {"--help", "-h"}) {
    std::string dir = kit::TempDir();
    auto r = Kalvento({option}, dir);
    EXPECT_EQ(r.status, 0) << option;
    EXPECT_EQ(r.err, "") << option;
    EXPECT_EQ(r.out.rfind("Usage: kalvento CALLTYPE PRIVDIR MONITOR SORTORDER RUNARG\n", 0), 0u);
    for (const char* word : {"CALLTYPE   C make a calendar", "V view it", "P print it",
                             "D delete its files", "xxkvent1.sc", "xxkvent2.sc", "xxxxkve.sc",
                             "kalvento(1)"})
      EXPECT_NE(r.out.find(word), std::string::npos) << option << ": " << word;
    EXPECT_TRUE(kit::Entries(dir).empty()) << option;
  }
  for (const std::vector<std::string>& params :
       {std::vector<std::string>{"--help", "x"}, {"-H"}, {"help"}, {"--version"}}) {
    auto r = Kalvento(params);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Kalvento runs from within Paradox\n") << params[0];
    EXPECT_EQ(r.out, "");
  }
}

TEST(Entry, DeleteRemovesWhicheverCalendarFilesExist) {
  struct Case {
    bool text, print;
  } cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
  for (const auto& c : cases) {
    std::string dir = kit::TempDir();
    if (c.text) kit::WriteFile(dir + "xxkvent1.sc", "a\r\n");
    if (c.print) kit::WriteFile(dir + "xxkvent2.sc", "b\r\n");
    kit::WriteFile(dir + "other.sc", "c");
    auto r = Kalvento({"D", dir, "Color", "ascii", ""});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(Exists(dir + "xxkvent1.sc"));
    EXPECT_FALSE(Exists(dir + "xxkvent2.sc"));
    EXPECT_TRUE(Exists(dir + "other.sc"));
    EXPECT_FALSE(Exists(dir + "xxxxkve.sc"));
  }
}

// Anything of a calendar file's name that is not a regular file is passed
// over, and the other file is still deleted.
TEST(Entry, DeletePassesOverWhatIsNotARegularFile) {
  std::string dir = kit::TempDir();
  ASSERT_EQ(mkdir((dir + "xxkvent1.sc").c_str(), 0755), 0);
  kit::WriteFile(dir + "xxkvent2.sc", "b\r\n");
  auto r = Kalvento({"D", dir, "Color", "ascii", ""});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Exists(dir + "xxkvent1.sc"));
  EXPECT_FALSE(Exists(dir + "xxkvent2.sc"));
  EXPECT_FALSE(Exists(dir + "xxxxkve.sc"));
  // A pipe of that name neither blocks the run nor goes.
  ASSERT_EQ(mkfifo((dir + "xxkvent2.sc").c_str(), 0644), 0);
  r = kit::Run({kit::KalventoBin(), "D", dir, "Color", "ascii", ""}, "", 10);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Exists(dir + "xxkvent2.sc"));
  EXPECT_FALSE(Exists(dir + "xxxxkve.sc"));
}

// A private directory of at most 255 characters is used as it stands; a
// longer one is refused before any file is read, written or deleted, also
// in the directory that its first 255 characters name (an ancestor of the
// one given), which holds the calendar files and a specification table
// whose port is a file in the current directory.
TEST(Entry, PrivateDirectoryOver255CharactersIsPathNotFound) {
  std::string dir = kit::TempDir();
  std::string cut = dir + std::string(254 - dir.size(), 'p') + "/";
  ASSERT_EQ(cut.size(), 255u);
  ASSERT_EQ(mkdir(cut.c_str(), 0755), 0);
  kit::MakeTable(cut + "xxxkvent", kit::SpecTable().Set("Port", "port.prn").Csv());
  const std::vector<std::string> files = {"xxkvent1.sc", "xxkvent2.sc"};
  for (const std::string& f : files) kit::WriteFile(cut + f, f);
  for (size_t length : {256u, 4000u}) {
    std::string tail;
    while (tail.size() < length - cut.size()) tail += tail.size() % 100 == 99 ? '/' : 't';
    ASSERT_EQ((cut + tail).size(), length);
    for (const char* call : {"C", "D", "P"}) {
      SCOPED_TRACE(std::string(call) + " " + std::to_string(length));
      auto r = Kalvento({call, cut + tail, "Color", "ascii", "4"}, dir);
      EXPECT_EQ(r.status, 3);
      EXPECT_EQ(r.err, "kalvento: the private directory is longer than 255 characters\n"
                       "Runtime error 3\n");
      for (const std::string& f : files) EXPECT_EQ(ReadFile(cut + f), f);
      EXPECT_FALSE(Exists(cut + "xxxxkve.sc"));
      EXPECT_FALSE(Exists(dir + "xxxxkve.sc"));
      EXPECT_FALSE(Exists(dir + "port.prn"));
    }
  }
  // 255 characters are the directory itself.
  auto r = Kalvento({"D", cut, "Color", "ascii", ""});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(Exists(cut + "xxkvent1.sc"));
  EXPECT_FALSE(Exists(cut + "xxkvent2.sc"));
}

TEST(Entry, NoneMeansTheCurrentDirectoryAndOnlyInUpperCase) {
  std::string dir = kit::TempDir();
  kit::WriteFile(dir + "xxkvent1.sc", "a");
  kit::WriteFile(dir + "nonexxkvent1.sc", "a");
  EXPECT_EQ(Kalvento({"Delete", "none", "Color", "ascii", ""}, dir).status, 0);
  EXPECT_TRUE(Exists(dir + "xxkvent1.sc"));
  EXPECT_FALSE(Exists(dir + "nonexxkvent1.sc"));
  EXPECT_EQ(Kalvento({"D", "NONE", "Color", "ascii", ""}, dir).status, 0);
  EXPECT_FALSE(Exists(dir + "xxkvent1.sc"));
}

TEST(Entry, OtherCallTypesStartAndStopTheEngineOnly) {
  for (std::string type : {"v", "", "X"}) {
    std::string dir = kit::TempDir();
    auto r = Kalvento({type, dir, "Color", "ascii", ""});
    EXPECT_EQ(r.status, 0) << type << r.err;
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_FALSE(Exists(dir + "xxxxkve.sc"));
  }
}

TEST(Entry, EngineFailureLeavesTheMessageAlone) {
  std::string dir = kit::TempDir();
  auto r = Kalvento({"C", dir, "Color", "ascii", ""});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir + "xxxxkve.sc"), "Table was not found\r\n");
}

// Failures of a calendar run as the calling application sees them: the
// one line of the error file, exit status 0. Each run has a private /dev,
// whose full device is the printer port that fails.
TEST(Entry, CalendarRunFailuresEndInTheErrorFile) {
  KIT_NEEDS_PRIVATE_DEV();
  const std::string data = "Date:D,Text:A20\n1994-01-05,a\n";
  struct Case {
    std::string what;
    kit::SpecTable spec;
    std::string line;
  } cases[] = {
      {"missing field", kit::SpecTable().Omit("PageLength"), "Invalid field name"},
      {"first weekday 9", kit::SpecTable().Set("FirstDOW", "9"), "201 Range check"},
      {"missing data table", kit::SpecTable().Records(2), "Table was not found"},
      {"missing language column", kit::SpecTable().Set("Language", "Klingon"),
       "Invalid field name"},
      {"unknown destination", kit::SpecTable().Set("Dest", "X"), "201 Range check"},
      {"nine weeks a page",
       kit::SpecTable().Set("Calendar-Month", "").Set("Calendar-Spec", "\xE2\x88\x9A").Set("WeeksPerPage", "9"),
       "201 Range check"},
      {"no room for a box row", kit::SpecTable().Set("PageLength", "10"), "201 Range check"},
      {"no columns", kit::SpecTable().Set("PageWidth", "0"), "201 Range check"},
      {"printer port fails", kit::SpecTable().Set("Dest", "P").Set("Port", "/dev/full"),
       "160 Printer not ready"},
  };
  for (const auto& c : cases) {
    std::string dir = kit::TempDir();
    kit::MakeRun(dir, c.spec, {data});
    auto r = kit::Run(kit::InPrivateDev({kit::KalventoBin(), "C", dir, "Color", "ascii", ""}));
    EXPECT_EQ(r.status, 0) << c.what << r.err;
    EXPECT_EQ(ReadFile(dir + "xxxxkve.sc"), c.line + "\r\n") << c.what;
  }
}

TEST(Entry, ErrorFileThatCannotBeWrittenEndsWithItsCode) {
  std::string dir = kit::TempDir() + "missing/";
  auto r = Kalvento({"C", dir, "Color", "ascii", ""});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("Runtime error 3"), std::string::npos) << r.err;
}

// Output files that cannot be created end the run with the code of their
// kind: codes without a message of their own leave no error file and are
// the exit status.
TEST(Entry, OutputFilesThatCannotBeCreatedEndWithTheirCode) {
  const std::string data = "Date:D,Text:A20\n1994-01-05,a\n";
  struct Case {
    std::string what, dest, field, name;  // name under the run directory
    int status;
    std::string line;  // error file, empty when none
  } cases[] = {
      {"symbolic-link loop", "F", "OutputFile", "loop", 3, ""},
      {"missing directory", "F", "OutputFile", "missing/out", 3, ""},
      {"directory in the way", "F", "OutputFile", "", 5, ""},
      {"port that is a directory", "P", "Port", "", 5, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = kit::TempDir();
    ASSERT_EQ(symlink("loop", (dir + "loop").c_str()), 0);
    kit::MakeRun(dir, kit::SpecTable().Set("Dest", c.dest).Set(c.field, dir + c.name),
                      {data});
    auto r = Kalvento({"C", dir, "Color", "ascii", "4"});
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find("Runtime error " + std::to_string(c.status)), std::string::npos) << r.err;
    EXPECT_FALSE(Exists(dir + "xxxxkve.sc")) << ReadFile(dir + "xxxxkve.sc");
  }
}

// A calendar or print file name that is a FIFO without a reader ends the
// run at once: nothing waits on it. (A FIFO with a reader and a device are
// written in place: tests/outputs_e2e_test.cc, in a namespace of its own.)
TEST(Entry, CalendarFilesThatAreFifosWithoutAReaderEndTheRun) {
  for (const char* file : {"xxkvent1.sc", "xxkvent2.sc"}) {
    SCOPED_TRACE(file);
    std::string dir = kit::TempDir();
    kit::MakeRun(dir, kit::SpecTable(), {"Date:D,Text:A20\n1994-01-05,a\n"});
    std::string path = dir + file;
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    auto r = kit::Run({kit::KalventoBin(), "C", dir, "Color", "ascii", "4"}, "", 10);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "kalvento: nothing reads from " + path + "\n");
    EXPECT_EQ(ReadFile(dir + "xxxxkve.sc"), "160 Printer not ready\r\n");
  }
}

// A private directory whose name is too long: nothing can be opened in it,
// not even the error file, so the run ends with "path not found".
TEST(Entry, NameTooLongIsPathNotFound) {
  std::string dir = kit::TempDir();
  auto r = Kalvento({"C", std::string(250, 'n'), "Color", "ascii", "4"}, dir);
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("Runtime error 3"), std::string::npos) << r.err;
}

TEST(Entry, NormalEndLeavesAnOldErrorFileAlone) {
  std::string dir = kit::TempDir();
  kit::WriteFile(dir + "xxxxkve.sc", "old\r\n");
  EXPECT_EQ(Kalvento({"X", dir, "Color", "ascii", ""}).status, 0);
  EXPECT_EQ(ReadFile(dir + "xxxxkve.sc"), "old\r\n");
}

}  // namespace
