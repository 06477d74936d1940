// The worked examples through the built program: each directory under
// tests/data holds the CSV texts of its tables and the expected calendar
// file (expected1.txt) and print file (expected2.txt, where the example
// has one), stored as UTF-8 with LF line ends; "<ESC>" in them stands for
// the escape byte. The specification table's xxxkvent.csv holds its
// records only: its fields are those of every specification table
// (kit::SpecFieldsCsv).
#include <algorithm>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "tests/kit.h"

namespace {

namespace fs = std::filesystem;
using kit::Exists;
using kit::ReadFile;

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
  return kit::Cp437(out);
}

// Makes the tables of example `name` in a fresh directory: one per CSV
// file, and the English language table and an empty overflow table.
std::string MakeExample(const std::string& name) {
  std::string dir = kit::TempDir();
  kit::MakeTable(dir + "language", kit::EnglishLanguageCsv());
  kit::MakeTable(dir + "xxovflow", kit::OverflowCsv());
  for (const auto& e : fs::directory_iterator(kit::SourceDir() + "/tests/data/" + name)) {
    if (e.path().extension() != ".csv") continue;
    const std::string table = e.path().stem().string();
    const std::string header = table == "xxxkvent" ? kit::SpecFieldsCsv() : "";
    kit::MakeTable(dir + table, header + ReadFile(e.path()));
  }
  return dir;
}

// The names of the example directories, sorted.
std::vector<std::string> ExampleNames() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(kit::SourceDir() + "/tests/data")) {
    if (e.is_directory()) names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Examples, CalendarAndPrintFilesAreByteForByteTheWorkedExamples) {
  const std::vector<std::string> names = ExampleNames();
  ASSERT_GE(names.size(), 4u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::string data = kit::SourceDir() + "/tests/data/" + name + "/";
    std::string dir = MakeExample(name);
    auto r = kit::Calendar(dir);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_FALSE(Exists(dir + "xxxxkve.sc")) << ReadFile(dir + "xxxxkve.sc");
    EXPECT_EQ(ReadFile(dir + "xxkvent1.sc"), ExpectedBytes(data + "expected1.txt"));
    if (Exists(data + "expected2.txt")) {
      EXPECT_EQ(ReadFile(dir + "xxkvent2.sc"), ExpectedBytes(data + "expected2.txt"));
    }
    EXPECT_EQ(kit::DumpTable(dir + "xxovflow"), "Date:D,Number:S,Text:A255\n");
  }
}

}  // namespace
