// kvtable info of several tables, and the autoincrement counter that
// make leaves in the header.
#include <string>

#include <gtest/gtest.h>

#include "tests/paradox/kit.h"

namespace {

using kit::KvtableBin;

TEST(Info, SeveralTablesOneLineEachAndTheFailuresNamed) {
  std::string dir = kit::TempDir();
  kit::MakeTable(dir + "a", "A:S,B:A5\n1,x\n2,y\n");
  kit::WriteFile(dir + "in.csv", "Name:A9\n");
  ASSERT_EQ(kit::Run({KvtableBin(), "make", "--codepage", "850", dir + "b.db", dir + "in.csv"}).status, 0);
  pxfile::Table old;  // Paradox 3.0: no code page, sort order nordan
  old.version = 3;
  old.sortOrder = "nordan";
  old.fields = {{"N", 0x03, 2}};
  old.records = {pxfile::Short(1)};
  kit::WriteFile(dir + "c.db", pxfile::Db(old));
  kit::WriteFile(dir + "junk.db", std::string(3000, 'x'));
  kit::RunResult r = kit::Run(
      {KvtableBin(), "info", "a.db", "b.db", "c.db", "none.db", "junk.db"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "a.db: Paradox 7, 2 records, 2 fields, code page 437\n"
            "b.db: Paradox 7, 0 records, 1 fields, code page 850\n"
            "c.db: Paradox 3.0, 1 records, 1 fields, code page 865 (sort order)\n");
  EXPECT_EQ(r.err, "none.db: Table was not found\njunk.db: Table is corrupted\n");
  kit::RunResult given = kit::Run({KvtableBin(), "info", "--codepage", "1252", "a.db", "c.db"}, dir);
  EXPECT_EQ(given.status, 0);
  EXPECT_EQ(given.out,
            "a.db: Paradox 7, 2 records, 2 fields, code page 1252 (given)\n"
            "c.db: Paradox 3.0, 1 records, 1 fields, code page 1252 (given)\n");
}

// make numbers blank + cells on from the largest value before them and
// leaves the largest value written in the header's counter, where a
// Paradox that adds a record later takes the next number from.
TEST(Info, MakeSetsTheAutoincrementCounter) {
  std::string dir = kit::TempDir();
  kit::MakeTable(dir + "t", "Id:+,Name:A9\n5,a\n,b\n3,c\n,d\n");
  EXPECT_EQ(kit::DumpTable(dir + "t"), "Id:+,Name:A9\n5,a\n6,b\n3,c\n7,d\n");
  std::string raw = kit::ReadFile(dir + "t.db");
  EXPECT_EQ(raw.substr(0x49, 4), std::string("\x07\0\0\0", 4));
  kit::RunResult r = kit::Run({KvtableBin(), "info", dir + "t.db"});
  EXPECT_NE(r.out.find("Write-protected: no\nAutoincrement: 7 (the last value given)\nFields:\n"),
            std::string::npos) << r.out;
  // Only a table with an autoincrement field shows it.
  kit::MakeTable(dir + "u", "Id:I\n5\n");
  EXPECT_EQ(kit::Run({KvtableBin(), "info", dir + "u.db"}).out.find("Autoincrement"),
            std::string::npos);
}

}  // namespace
