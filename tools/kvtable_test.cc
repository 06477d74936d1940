// kvtable as a program: make/dump round trips, refusals, usage.
#include <dirent.h>

#include <gtest/gtest.h>

#include "tests/testutil.h"

namespace {

using testutil::KvtableBin;

// Names in directory `dir`.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  while (dirent* e = d ? readdir(d) : nullptr)
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
  if (d) closedir(d);
  return names;
}

TEST(Kvtable, MakeDumpRoundTrip) {
  std::string dir = testutil::TempDir();
  std::string csv =
      "Date:D,Text:A40,Count:S,Amount:$,Value:N\n"
      "2024-01-05,Hello \xE2\x88\x9A\xE2\x94\x80\xE2\x96\x92,12,1.5,-3.25\n"
      ",,,,\n"
      "0100-01-01,\"a, \"\"q\"\"\nline2\",-32767,0,1e-07\n"
      "9999-12-31,\"cr\r\nlf\",32767,-0.1,123456789.125\n";
  testutil::MakeTable(dir + "t", csv);
  EXPECT_EQ(testutil::DumpTable(dir + "t"), csv);
  // The table holds code page 437 bytes.
  std::string raw = testutil::ReadFile(dir + "t.db");
  EXPECT_NE(raw.find("Hello \xFB\xC4\xB1"), std::string::npos);
}

TEST(Kvtable, AcceptsCrlfAndBom) {
  std::string dir = testutil::TempDir();
  testutil::MakeTable(dir + "t", "\xEF\xBB\xBFName:A5,N:S\r\nab,1\r\n\"c\r\nd\",2\r\n");
  EXPECT_EQ(testutil::DumpTable(dir + "t"), "Name:A5,N:S\nab,1\n\"c\r\nd\",2\n");
  testutil::MakeTable(dir + "one", "Only:A3\n\nx\n");  // an empty line is a blank record
  EXPECT_EQ(testutil::DumpTable(dir + "one"), "Only:A3\n\nx\n");
}

TEST(Kvtable, RefusesBadInputWithPositionAndLeavesNoTable) {
  struct Case {
    const char* csv;
    const char* where;  // LINE:COLUMN
    const char* says;
  } cases[] = {
      {"A:X\n", "1:1", "unknown field type"},
      {"A:A0\n", "1:1", "unknown field type"},
      {"A:A256\n", "1:1", "unknown field type"},
      {"A:S,NoType\n", "1:5", "NAME:TYPE"},
      {"A:S,a:D\n", "1:5", "twice"},
      {"", "1:1", "no header row"},
      {"A:S,B:S\n1,2,3\n", "2:5", "3 fields"},
      {"A:S,B:S\n1,2\n1\n", "3:2", "1 fields"},
      {"A:S,B:D\n1,2024-02-30\n", "2:3", "not a date"},
      {"A:S,B:D\n1,24-01-01\n", "2:3", "not a date"},
      {"A:S\n32768\n", "2:1", "out of range"},
      {"A:S\n-32768\n", "2:1", "out of range"},
      {"A:S\n1.5\n", "2:1", "whole number"},
      {"A:N\nabc\n", "2:1", "not a number"},
      {"A:$\n1e999\n", "2:1", "not a number"},
      {"A:A3\nabcd\n", "2:1", "longer than field"},
      {"A:A3\n\xE2\x88\x9A\xE2\x88\x9A\xE2\x88\x9A\xE2\x88\x9A\n", "2:1", "longer than field"},
      {"A:A9\n\xE2\x82\xAC\n", "2:1", "U+20AC"},
      {"B:S,A:A9\n1,\xC3\x28\n", "2:3", "invalid UTF-8"},
      {"A:A9\n\"open\n", "3:1", "unterminated"},
      {"A:A9\nab\"c\n", "2:3", "quote"},
      {"A:A9,B:S\n\"x\"y,1\n", "2:4", "closing quote"},
      {"A:A9,B:S\n\"two\nlines\",x\n", "3:8", "whole number"},
      {"\xC3\xA4:A9,B:S\n\xC3\xA4,x\n", "2:3", "whole number"},
  };
  for (const Case& c : cases) {
    std::string dir = testutil::TempDir();
    testutil::WriteFile(dir + "in.csv", c.csv);
    auto r = testutil::Run({KvtableBin(), "make", dir + "out.db", dir + "in.csv"});
    EXPECT_NE(r.status, 0) << c.csv;
    std::string prefix = dir + "in.csv:" + c.where + ": ";
    EXPECT_EQ(r.err.compare(0, prefix.size(), prefix), 0) << c.csv << " -> " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.csv << " -> " << r.err;
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"in.csv"}) << c.csv;
  }
}

TEST(Kvtable, RefusalKeepsAnExistingTable) {
  std::string dir = testutil::TempDir();
  testutil::MakeTable(dir + "t", "A:S\n1\n");
  testutil::WriteFile(dir + "bad.csv", "A:S\nx\n");
  auto r = testutil::Run({KvtableBin(), "make", dir + "t.db", dir + "bad.csv"});
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(testutil::DumpTable(dir + "t"), "A:S\n1\n");
}

TEST(Kvtable, UsageAndEngineFailures) {
  auto help = testutil::Run({KvtableBin(), "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("kvtable make TABLE.db FILE.csv"), std::string::npos);
  EXPECT_EQ(help.err, "");
  for (auto args : std::vector<std::vector<std::string>>{
           {}, {"make"}, {"dump"}, {"frob", "x"}, {"make", "a.db"}, {"dump", "a", "b"}}) {
    args.insert(args.begin(), KvtableBin());
    auto r = testutil::Run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Usage: kvtable"), std::string::npos);
  }
  std::string dir = testutil::TempDir();
  auto missing = testutil::Run({KvtableBin(), "dump", dir + "none.db"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, dir + "none.db: Table was not found\n");
  testutil::WriteFile(dir + "junk.db", std::string(3000, 'x'));
  auto junk = testutil::Run({KvtableBin(), "dump", dir + "junk.db"});
  EXPECT_EQ(junk.status, 1);
  EXPECT_EQ(junk.err, dir + "junk.db: Table is corrupted\n");
  auto noCsv = testutil::Run({KvtableBin(), "make", dir + "x.db", dir + "none.csv"});
  EXPECT_EQ(noCsv.status, 1);
  EXPECT_NE(noCsv.err.find(dir + "none.csv: cannot read"), std::string::npos);
}

}  // namespace
