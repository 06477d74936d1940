// The worked examples through the built program: each directory under
// tests/data holds the CSV texts of its tables and the expected calendar
// file (expected1.txt) and print file (expected2.txt), stored as UTF-8 with
// LF line ends; "<ESC>" in them stands for the escape byte.
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/fixtures.h"
#include "tests/testutil.h"

namespace {

namespace fs = std::filesystem;
using testutil::Exists;
using testutil::ReadFile;

// An expected file as the program writes it: code page 437, CR LF ends.
std::string ExpectedBytes(const std::string& path) {
  std::string text = ReadFile(path), out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 5, "<ESC>") == 0) {
      out += '\x1B';
      i += 4;
    } else {
      out += text[i] == '\n' ? std::string("\r\n") : std::string(1, text[i]);
    }
  }
  return fixtures::Cp437(out);
}

// Makes the tables of example `name` in a fresh directory: one per CSV
// file, and the English language table and an empty overflow table.
std::string MakeExample(const std::string& name) {
  std::string dir = testutil::TempDir();
  testutil::MakeTable(dir + "language", fixtures::EnglishLanguageCsv());
  testutil::MakeTable(dir + "xxovflow", fixtures::OverflowCsv());
  for (const auto& e : fs::directory_iterator(testutil::SourceDir() + "/tests/data/" + name)) {
    if (e.path().extension() != ".csv") continue;
    testutil::MakeTable(dir + e.path().stem().string(), ReadFile(e.path()));
  }
  return dir;
}

TEST(Examples, CalendarAndPrintFilesAreByteForByteTheWorkedExamples) {
  for (std::string name : {"specified_example", "day_example", "title_example", "weekly_example"}) {
    SCOPED_TRACE(name);
    std::string data = testutil::SourceDir() + "/tests/data/" + name + "/";
    std::string dir = MakeExample(name);
    auto r = fixtures::Calendar(dir);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_FALSE(Exists(dir + "xxxxkve.sc")) << ReadFile(dir + "xxxxkve.sc");
    EXPECT_EQ(ReadFile(dir + "xxkvent1.sc"), ExpectedBytes(data + "expected1.txt"));
    if (Exists(data + "expected2.txt")) {
      EXPECT_EQ(ReadFile(dir + "xxkvent2.sc"), ExpectedBytes(data + "expected2.txt"));
    }
    EXPECT_EQ(testutil::DumpTable(dir + "xxovflow"), "Date:D,Number:S,Text:A255\n");
  }
}

}  // namespace
