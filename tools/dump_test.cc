// kvtable dump and info of tables only other programs write, byte by byte:
// BCD with junk past its digits, graphics with their prefix, a table
// without a code page whose sort order names one, an autoincrement
// counter, a blob file that is a FIFO; and the header forms and the SQL
// form through the real sqlite3.
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/paradox/kit.h"

namespace {

using kit::KvtableBin;

// A graphic value as a table stores it: a marker and the image's length,
// then the image file.
std::string Graphic(const std::string& image) {
  return std::string("\x02\0\0\0", 4) + char(image.size()) + std::string(3, '\0') + image;
}

// 32 BCD digits: `digits`, then nibbles above 9 ('?' is 15) as a writer
// that stored only those digits leaves them.
std::string Junk(const std::string& digits) { return digits + std::string(32 - digits.size(), '?'); }

// Bytes as lowercase hexadecimal digits.
std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) out += std::string{digits[c >> 4], digits[c & 15]};
  return out;
}

// One fixture: a table (and blob file) written byte by byte, the command
// run on it in its directory and what it must give.
struct Case {
  const char* what;
  std::function<void(const std::string& dir)> write;  // writes t.db (and t.mb) into dir
  std::vector<std::string> args;                       // before the table, t.db
  int status;
  std::string out;  // the whole standard output
  std::string err;  // the whole standard error
};

TEST(Dump, ValuesOtherProgramsWriteReadAsOtherReadersReadThem) {
  pxfile::Table bcd;
  bcd.fields = {{"Ratio", 0x17, 32}, {"Price", 0x17, 2}};
  bcd.records = {pxfile::Bcd(false, 32, Junk("123")) + pxfile::Bcd(false, 2, std::string(28, '0') + "1234"),
                 pxfile::Bcd(true, 32, Junk("123")) + pxfile::Blank(17),
                 pxfile::Bcd(false, 32, Junk("9999")) + pxfile::Bcd(true, 2, std::string(29, '0') + "050"),
                 pxfile::Blank(17) + pxfile::Bcd(false, 2, Junk(""))};

  pxfile::Blobs mb;
  pxfile::Table pictures;
  const std::string bmp = "BM\x46\0\0\0" + std::string(64, 'p');
  pictures.fields = {{"Pic", 0x10, 11}};
  pictures.records = {pxfile::Blob(mb, Graphic(bmp), 1, false), pxfile::Blank(11)};

  pxfile::Table roman8;  // Paradox 4.x, no code page, an HP Roman-8 sort order
  roman8.version = 9;
  roman8.codePage = 0;
  roman8.sortOrder = "BLROM800";
  roman8.fields = {{"Stadt", 0x01, 12}};
  roman8.records = {pxfile::Alpha("M\xCF" "nchen", 12)};  // u umlaut is 0xCF in Roman-8

  pxfile::Table memo;  // a memo whose value lies in the blob file
  pxfile::Blobs memoBlobs;
  memo.fields = {{"Notes", 0x0C, 11}};
  memo.records = {pxfile::Blob(memoBlobs, "a memo longer than the leader", 1, true)};

  pxfile::Table numbered;  // as Paradox leaves it: the counter at the largest value
  numbered.fields = {{"Id", 0x16, 4}};
  numbered.records = {pxfile::Long(1), pxfile::Long(3), pxfile::Long(2)};
  numbered.autoIncrement = 3;

  pxfile::Table days;  // day numbers before 1 January 1 and after 31 December 9999
  days.fields = {{"Day", 0x02, 4}};
  days.records = {pxfile::Long(0), pxfile::Long(3652060), pxfile::Long(-5), pxfile::Long(3652059)};

  auto tableOnly = [](const pxfile::Table& t) {
    return [t](const std::string& dir) { kit::WriteFile(dir + "t.db", pxfile::Db(t)); };
  };
  const Case cases[] = {
      {"BCD digits end at the first nibble above 9; a blank stays blank", tableOnly(bcd), {"dump"},
       0, "Ratio:#32,Price:#2\n0.123,12.34\n-0.123,\n0.9999,-0.50\n,0\n", ""},
      {"a day number that is no date stays the number", tableOnly(days), {"dump"}, 0,
       "Day:D\n0\n3652060\n-5\n9999-12-31\n", ""},
      {"a graphic is its image file",
       [&](const std::string& dir) {
         kit::WriteFile(dir + "t.db", pxfile::Db(pictures));
         kit::WriteFile(dir + "t.mb", mb.bytes);
       },
       {"dump", "--header=none"}, 0, Hex(bmp) + "\n\"\"\n", ""},
      {"Roman-8 text by the sort order", tableOnly(roman8), {"dump", "--header=names"}, 0,
       "Stadt\nM\xC3\xBCnchen\n", ""},
      {"the code page given wins", tableOnly(roman8), {"dump", "--codepage", "850"}, 0,
       "Stadt:A12\nM\xC2\xA4" "nchen\n", ""},
      {"info says where the code page came from", tableOnly(roman8), {"info"}, 0,
       "Table:         t.db\n"
       "File version:  9 (Paradox 4.x)\n"
       "Code page:     1051 (HP Roman-8) (from the sort order; the header names none)\n"
       "Records:       1\n"
       "Sort order:    0x62 (BLROM800)\n"
       "Block size:    2048 bytes\n"
       "Write-protected: no\n"
       "Fields:\n"
       "    1  Stadt                     A12     12\n",
       ""},
      {"the autoincrement counter", tableOnly(numbered), {"info"}, 0,
       "Table:         t.db\n"
       "File version:  12 (Paradox 7)\n"
       "Code page:     437\n"
       "Records:       3\n"
       "Sort order:    0x62\n"
       "Block size:    2048 bytes\n"
       "Write-protected: no\n"
       "Autoincrement: 3 (the last value given)\n"
       "Fields:\n"
       "    1  Id                        +        4\n",
       ""},
      {"a blob file that is a FIFO is refused at once",
       [&](const std::string& dir) {
         kit::WriteFile(dir + "t.db", pxfile::Db(memo));
         ASSERT_EQ(mkfifo((dir + "t.mb").c_str(), 0600), 0);
       },
       {"dump"}, 1, "", "t.db: record 1, field Notes: Blob file corrupted\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = kit::TempDir();
    c.write(dir);
    std::vector<std::string> argv{KvtableBin()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.push_back("t.db");
    kit::RunResult r = kit::Run(argv, dir, 10);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace

namespace {

// The header forms: typed (which make reads back), plain names, none.
TEST(Dump, HeaderForms) {
  std::string dir = kit::TempDir();
  kit::MakeTable(dir + "t", "Day:D,\"a, b:A9\"\n2024-01-05,x\n");
  const struct {
    const char* option;
    std::string out;
  } forms[] = {
      {"--header=typed", "Day:D,\"a, b:A9\"\n2024-01-05,x\n"},
      {"--header=names", "Day,\"a, b\"\n2024-01-05,x\n"},
      {"--header=none", "2024-01-05,x\n"},
  };
  for (const auto& f : forms) {
    kit::RunResult r = kit::Run({KvtableBin(), "dump", f.option, dir + "t.db"});
    EXPECT_EQ(r.status, 0) << f.option << ": " << r.err;
    EXPECT_EQ(r.out, f.out) << f.option;
  }
  for (auto args : std::vector<std::vector<std::string>>{
           {"dump", "--header=csv", dir + "t.db"}, {"dump", "--sql", "--header=none", dir + "t.db"},
           {"make", "--header=none", dir + "u.db", dir + "t.csv"}}) {
    args.insert(args.begin(), KvtableBin());
    kit::RunResult r = kit::Run(args);
    EXPECT_EQ(r.status, 2) << args[1] << " " << args[2];
    EXPECT_NE(r.err.find("Usage: kvtable"), std::string::npos);
  }
}

// Runs `sql` on sqlite3 database `db` with the real sqlite3; its output.
std::string Sqlite(const std::string& db, const std::string& sql) {
  kit::RunResult r = kit::Run({"/usr/bin/env", "sqlite3", db, sql});
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

// dump --sql moves a table into sqlite3 in one line, and sqlite3 gives
// back every value: names and text that need quoting, blanks as NULL,
// ISO dates and times, numbers, and binary values as blobs.
TEST(Dump, SqlLoadsIntoSqlite3AndReadsBack) {
  std::string dir = kit::TempDir();
  kit::MakeTable(dir + "My Table",
                      "\"No #:+\",\"Say \"\"hi\"\":A40\",Day:D,At:T,Stamp:@,Ok:L,Sum:$,Count:S\n"
                      "1,\"it's \"\"quoted\"\",\r\nand on two lines\",2024-02-29,07:05:09,"
                      "2024-02-29 13:45:00.250,true,-1.25,-32767\n"
                      ",,,,,,,\n"
                      "7,Gr\xC3\xBC\xC3\x9F\x65,0001-01-01,00:00:00,9999-12-31 23:59:59,false,1e-07,0\n");
  std::string db = dir + "out.sqlite";
  // Loaded twice, the table is as one load leaves it: made anew, not
  // added to.
  for (int run = 0; run < 2; run++) {
    kit::RunResult load = kit::Run({"/bin/sh", "-c", "'" + KvtableBin() + "' dump --sql '" + dir +
                                                         "My Table.db' | sqlite3 '" + db + "'"});
    ASSERT_EQ(load.status, 0) << load.err;
    EXPECT_EQ(load.err, "");
  }
  EXPECT_EQ(Sqlite(db, "SELECT count(*) FROM \"My Table\";"), "3\n");
  EXPECT_EQ(Sqlite(db, "SELECT quote(\"No #\"), quote(\"Say \"\"hi\"\"\"), quote(Day), quote(At), "
                       "quote(Stamp), quote(Ok), quote(Sum), quote(Count) FROM \"My Table\";"),
            "1|'it''s \"quoted\",\r\nand on two lines'|'2024-02-29'|'07:05:09'|"
            "'2024-02-29 13:45:00.250'|1|-1.25|-32767\n"
            "2|NULL|NULL|NULL|NULL|NULL|NULL|NULL\n"
            "7|'Gr\xC3\xBC\xC3\x9F\x65'|'0001-01-01'|'00:00:00'|'9999-12-31 23:59:59'|0|1.0e-07|0\n");
  EXPECT_EQ(Sqlite(db, "SELECT date(Day, '+1 day') FROM \"My Table\" LIMIT 1;"), "2024-03-01\n");

  // Bytes and binary values become blobs, a memo text, a BCD its decimal text.
  pxfile::Blobs mb;
  pxfile::Table kinds;
  kinds.fields = {{"Raw", 0x18, 3}, {"Bin", 0x0D, 11}, {"Notes", 0x0C, 11}, {"Price", 0x17, 2}};
  kinds.records = {std::string("\x01\x00\xff", 3) + pxfile::Blob(mb, std::string("\0\x01'", 3), 1, true) +
                       pxfile::Blob(mb, "memo 'text'\r\nmore", 1, true) +
                       pxfile::Bcd(false, 2, std::string(27, '0') + "12345"),
                   pxfile::Blank(3 + 11 + 11 + 17)};
  kit::WriteFile(dir + "kinds.db", pxfile::Db(kinds));
  kit::WriteFile(dir + "kinds.mb", mb.bytes);
  kit::RunResult kindsLoad = kit::Run(
      {"/bin/sh", "-c", "'" + KvtableBin() + "' dump --sql '" + dir + "kinds.db' | sqlite3 '" + db + "'"});
  ASSERT_EQ(kindsLoad.status, 0) << kindsLoad.err;
  EXPECT_EQ(Sqlite(db, "SELECT quote(Raw), quote(Bin), quote(Notes), quote(Price), typeof(Bin) "
                       "FROM kinds;"),
            "X'0100FF'|X'000127'|'memo ''text''\r\nmore'|'123.45'|blob\n"
            "NULL|NULL|NULL|NULL|null\n");
}

// A BCD value keeps every one of its 32 digits in sqlite3, the text the
// CSV dump gives, and still reads as a number in arithmetic.
TEST(Dump, SqlKeepsEveryBcdDigit) {
  std::string dir = kit::TempDir();
  pxfile::Table bcd;
  bcd.fields = {{"Big", 0x17, 12}, {"Small", 0x17, 19}};
  bcd.records = {pxfile::Bcd(false, 12, "12345678901234567890123456789012") +
                     pxfile::Bcd(false, 19, std::string(13, '0') + "1229999999999999980"),
                 pxfile::Bcd(true, 12, std::string(31, '0') + "1") +
                     pxfile::Bcd(true, 19, std::string(31, '0') + "1")};
  kit::WriteFile(dir + "bcd.db", pxfile::Db(bcd));
  kit::RunResult csv = kit::Run({KvtableBin(), "dump", "--header=none", dir + "bcd.db"});
  EXPECT_EQ(csv.out, "12345678901234567890.123456789012,0.1229999999999999980\n"
                     "-0.000000000001,-0.0000000000000000001\n");
  std::string db = dir + "out.sqlite";
  kit::RunResult load = kit::Run(
      {"/bin/sh", "-c", "'" + KvtableBin() + "' dump --sql '" + dir + "bcd.db' | sqlite3 '" + db + "'"});
  ASSERT_EQ(load.status, 0) << load.err;
  EXPECT_EQ(Sqlite(db, "SELECT Big || ',' || Small FROM bcd;"), csv.out);
  // Compared as they are, they compare as text (as kvtable(1) warns);
  // + 0 compares them as numbers.
  EXPECT_EQ(Sqlite(db, "SELECT typeof(Big), Small * 2, Big > Small, Big + 0 > Small + 0 FROM bcd;"),
            "text|0.246|1|1\ntext|-2.0e-19|1|0\n");
  EXPECT_EQ(Sqlite(db, "SELECT type FROM pragma_table_info('bcd');"), "TEXT\nTEXT\n");
  EXPECT_NE(Sqlite(db, "SELECT sql FROM sqlite_schema;").find("DECIMAL(32,19) as text"),
            std::string::npos);
}

}  // namespace

namespace {

// Bytes from the lowercase hexadecimal digits `hex`.
std::string Unhex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// The lines of `text`, each the hexadecimal form of a value, as the values.
std::vector<std::string> UnhexLines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    out.push_back(Unhex(text.substr(start, end - start)));
  return out;
}

// Dumps table file `db` (in `dir`) as SQL and loads it into a new sqlite3
// database `dir`/out.sqlite with the real sqlite3, reading the SQL from a
// file so that no shell sees the names; the outcome of the load.
kit::RunResult DumpIntoSqlite(const std::string& dir, const std::string& db) {
  std::string sqlFile = dir + "out.sql", database = dir + "out.sqlite";
  std::remove(database.c_str());
  kit::RunResult dump = kit::Run({KvtableBin(), "dump", "--sql", "-o", sqlFile, dir + db});
  if (dump.status != 0) return dump;
  return kit::Run({"/bin/sh", "-c", "sqlite3 \"$1\" < \"$2\"", "sh", database, sqlFile});
}

// Names sqlite cannot hold as they are (its reserved prefix, a carriage
// return before a line feed, names it takes as the same, a file name that
// is not UTF-8) are renamed, each the same way on every dump, and the
// schema's comment names the original; every other name comes back from
// sqlite3 byte for byte.
TEST(Dump, SqlNamesSqliteCannotHoldAreRenamedAndLoad) {
  const struct {
    const char* what;
    std::string file;                 // the table file's name, without .db
    int codePage;
    std::vector<std::string> fields;  // as the table holds them
    std::string table;                // the table's name in sqlite
    std::vector<std::string> columns; // the field names in sqlite
    std::vector<std::string> notes;   // in the schema sqlite keeps
  } cases[] = {
      {"names that need quoting are kept", "My \"Table\" #1", 437,
       {"a \"b\"", "#", "\x84", "x\ny", "x\ry", "--", "\x9A"},
       "My \"Table\" #1",
       {"a \"b\"", "#", "\xC3\xA4", "x\ny", "x\ry", "--", "\xC3\x9C"},
       {}},
      {"sqlite's reserved prefix, in any case", "SQLite_master", 437, {"A"}, "_SQLite_master",
       {"A"}, {"-- table \"SQLite_master\" renamed: sqlite reserves names that start with sqlite_"}},
      {"a carriage return before a line feed", "t\r\nu", 437, {"a\r\nb", "a\nb", "c\r\n"},
       "t\nu", {"a\nb_1", "a\nb", "c\n"},
       {"-- table \"t\\r\\nu\" renamed: it holds a carriage return before a line feed",
        "-- field 1 \"a\\r\\nb\" renamed: it holds a carriage return before a line feed",
        "-- field 3 \"c\\r\\n\" renamed"}},
      {"carriage returns before a line feed", "v\r\r\nw", 437, {"a\r\r\nb", "a\nb"},
       "v\nw", {"a\nb_1", "a\nb"},
       {"-- table \"v\\r\\r\\nw\" renamed: it holds a carriage return before a line feed",
        "-- field 1 \"a\\r\\r\\nb\" renamed"}},
      {"names equal but for case", "cases", 437, {"Name", "NAME", "name", "NAME_2"}, "cases",
       {"Name", "NAME_2_2", "name_3", "NAME_2"},
       {"-- field 2 \"NAME\" renamed: sqlite takes it as the same as another field's name",
        "-- field 3 \"name\" renamed"}},
      {"empty names", "empty", 437, {"", ""}, "empty", {"", "_2"}, {"-- field 2 \"\" renamed"}},
      {"names equal once read in the code page", "cp857", 857, {"x\xD5", "x\xE7"}, "cp857",
       {"x\xEF\xBF\xBD", "x\xEF\xBF\xBD_2"}, {"-- field 2 \"x\xEF\xBF\xBD\" renamed"}},
      {"a file name that is not UTF-8 is read in the table's code page", "M\x9Anchen", 437, {"A"},
       "M\xC3\x9Cnchen", {"A"},
       {"-- table \"M\\x9Anchen\" renamed: it is not UTF-8; read in code page 437"}},
  };
  int loaded = 0, total = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = kit::TempDir();
    pxfile::Table t;
    t.codePage = c.codePage;
    std::string record;
    for (size_t i = 0; i < c.fields.size(); i++) {
      t.fields.push_back({c.fields[i], 0x03, 2});
      record += pxfile::Short(int16_t(i + 1));
    }
    t.records = {record};
    kit::WriteFile(dir + c.file + ".db", pxfile::Db(t));
    for (int run = 0; run < 2; run++) {  // twice: the same names each time
      total++;
      kit::RunResult load = DumpIntoSqlite(dir, c.file + ".db");
      EXPECT_EQ(load.status, 0) << load.err;
      EXPECT_EQ(load.err, "");
      if (load.status != 0 || !load.err.empty()) continue;
      loaded++;
      std::string database = dir + "out.sqlite";
      EXPECT_EQ(UnhexLines(Sqlite(database, "SELECT hex(name) FROM sqlite_schema;")),
                std::vector<std::string>{c.table});
      EXPECT_EQ(UnhexLines(Sqlite(database, "SELECT hex(p.name) FROM sqlite_schema s, "
                                            "pragma_table_info(s.name) p ORDER BY p.cid;")),
                c.columns);
      std::string schema = Sqlite(database, "SELECT sql FROM sqlite_schema;");
      for (const std::string& note : c.notes) EXPECT_NE(schema.find(note), std::string::npos) << schema;
      std::string values;
      for (size_t i = 0; i < c.fields.size(); i++) values += (i ? "|" : "") + std::to_string(i + 1);
      std::string quoted;
      for (char ch : c.table) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
      EXPECT_EQ(Sqlite(database, "SELECT * FROM \"" + quoted + "\";"), values + "\n");
    }
  }
  std::printf("hostile names: %d of %d dumps load\n", loaded, total);
}

}  // namespace
