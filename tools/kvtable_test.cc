// kvtable as a program: make/dump round trips, refusals, usage.

#include <random>

#include <gtest/gtest.h>

#include "tests/paradox/kit.h"

namespace {

using kit::KvtableBin;

// The CSV is already in the form dump writes, so the result can be compared byte for byte. It
// covers a record of blanks, doubled quotes, both kinds of line break inside a cell, the smallest
// and largest short that make accepts and a number in exponent form.
TEST(Kvtable, MakeDumpRoundTrip) {
  std::string dir = kit::TempDir();
  std::string csv =
      "Date:D,Text:A40,Count:S,Amount:$,Value:N\n"
      "2024-01-05,Hello \xE2\x88\x9A\xE2\x94\x80\xE2\x96\x92,12,1.5,-3.25\n"
      ",,,,\n"
      "0100-01-01,\"a, \"\"q\"\"\nline2\",-32767,0,1e-07\n"
      "9999-12-31,\"cr\r\nlf\",32767,-0.1,123456789.125\n";
  kit::MakeTable(dir + "t", csv);
  EXPECT_EQ(kit::DumpTable(dir + "t"), csv);
  // The table holds code page 437 bytes.
  std::string raw = kit::ReadFile(dir + "t.db");
  // Looks at the stored bytes, since a table that kept the UTF-8 text unconverted could pass the
  // round trip too. The three characters take three bytes each in the CSV and one each here.
  EXPECT_NE(raw.find("Hello \xFB\xC4\xB1"), std::string::npos);
}

// The byte order mark is dropped and CRLF row ends come back as LF, but a CRLF inside quotes is
// part of the value and has to survive.
TEST(Kvtable, AcceptsCrlfAndBom) {
  std::string dir = kit::TempDir();
  kit::MakeTable(dir + "t", "\xEF\xBB\xBFName:A5,N:S\r\nab,1\r\n\"c\r\nd\",2\r\n");
  EXPECT_EQ(kit::DumpTable(dir + "t"), "Name:A5,N:S\nab,1\n\"c\r\nd\",2\n");
  // An empty line is a blank record, which dump writes as "" so that CSV
  // readers keep it.
  kit::MakeTable(dir + "one", "Only:A3\n\nx\n");
  EXPECT_EQ(kit::DumpTable(dir + "one"), "Only:A3\n\"\"\nx\n");
  // A quoted empty cell makes the same blank record as the empty line above, so what dump writes
  // for a blank record can be made into a table again.
  kit::MakeTable(dir + "again", "Only:A3\n\"\"\n");
  EXPECT_EQ(kit::DumpTable(dir + "again"), "Only:A3\n\"\"\n");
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
      {"A:I\n2147483648\n", "2:1", "out of range"},
      {"A:+\n1.5\n", "2:1", "whole number"},
      {"A:L\nyes\n", "2:1", "not true or false"},
      {"A:T\n24:00:00\n", "2:1", "not a time"},
      {"A:T\n12:00\n", "2:1", "not a time"},
      {"A:+,B:S,C:+\n", "1:9", "one autoincrement"},
      {"A:+\n2147483647\n\n", "3:1", "no autoincrement value"},
      {"A:@\n2024-01-01T10:00:00\n", "2:1", "not a timestamp"},
      {"A:M10\n", "1:1", "unknown field type"},
      {"A:#2\n", "1:1", "unknown field type"},
      {"Date:D;Text:A40\n", "1:1", "separate them with ';'"},
      {"Date:D\tText:A40\n", "1:1", "separate them with a tab"},
  };
  for (const Case& c : cases) {
    std::string dir = kit::TempDir();
    kit::WriteFile(dir + "in.csv", c.csv);
    auto r = kit::Run({KvtableBin(), "make", dir + "out.db", dir + "in.csv"});
    EXPECT_NE(r.status, 0) << c.csv;
    std::string prefix = dir + "in.csv:" + c.where + ": ";
    EXPECT_EQ(r.err.compare(0, prefix.size(), prefix), 0) << c.csv << " -> " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.csv << " -> " << r.err;
    EXPECT_EQ(kit::Entries(dir), std::set<std::string>{"in.csv"}) << c.csv;
  }
}

TEST(Kvtable, RefusalKeepsAnExistingTable) {
  std::string dir = kit::TempDir();
  kit::MakeTable(dir + "t", "A:S\n1\n");
  kit::WriteFile(dir + "bad.csv", "A:S\nx\n");
  auto r = kit::Run({KvtableBin(), "make", dir + "t.db", dir + "bad.csv"});
  EXPECT_NE(r.status, 0);
  // The old record must still be there, so a make that fails may not have emptied or removed the
  // existing table.
  EXPECT_EQ(kit::DumpTable(dir + "t"), "A:S\n1\n");
}

TEST(Kvtable, UsageAndEngineFailures) {
  auto help = kit::Run({KvtableBin(), "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("kvtable make [--force [--wait]] [--codepage N] TABLE.db FILE.csv"),
            std::string::npos);
  EXPECT_NE(help.out.find("(hexadecimal"), std::string::npos);
  EXPECT_EQ(help.err, "");
  for (auto args : std::vector<std::vector<std::string>>{
           {}, {"make"}, {"dump"}, {"frob", "x"}, {"make", "a.db"}, {"dump", "a", "b"},
           {"info"}, {"dump", "-x", "a.db"}, {"dump", "a.db", "-o"},
           {"make", "--codepage", "abc", "a.db", "b.csv"}, {"dump", "--codepage", "", "a.db"},
           {"make", "-o", "a.db", "b", "c"}}) {
    args.insert(args.begin(), KvtableBin());
    auto r = kit::Run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Usage: kvtable"), std::string::npos);
  }
  // An unknown command is named first, then the commands, not the whole usage.
  for (const char* cmd : {"frobnicate", "Make", "--frob"}) {
    auto r = kit::Run({KvtableBin(), cmd, "x"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), std::string("kvtable: unknown command ") + cmd);
    EXPECT_NE(r.err.find("\nUsage: kvtable make"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("kvtable info"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Types make writes"), std::string::npos) << r.err;
  }
  std::string dir = kit::TempDir();
  auto missing = kit::Run({KvtableBin(), "dump", dir + "none.db"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, dir + "none.db: Table was not found\n");
  kit::WriteFile(dir + "junk.db", std::string(3000, 'x'));
  auto junk = kit::Run({KvtableBin(), "dump", dir + "junk.db"});
  EXPECT_EQ(junk.status, 1);
  EXPECT_EQ(junk.err, dir + "junk.db: Table is corrupted\n");
  auto noCsv = kit::Run({KvtableBin(), "make", dir + "x.db", dir + "none.csv"});
  EXPECT_EQ(noCsv.status, 1);
  EXPECT_NE(noCsv.err.find(dir + "none.csv: cannot read"), std::string::npos);
  for (const char* cmd : {"make", "dump", "info"}) {
    auto unknown = kit::Run({KvtableBin(), cmd, "--codepage", "9999", dir + "junk.db", dir + "x.csv"});
    EXPECT_EQ(unknown.status, 1) << cmd;
    EXPECT_EQ(unknown.err, "kvtable: iconv does not know code page 9999\n") << cmd;
  }
}

// Every type make writes, as CSV in and CSV out: one single-field table
// per case.
TEST(Kvtable, TypesMakeWritesReadBack) {
  // The dump column differs from the CSV where dump has one fixed form: TRUE becomes true, 970.40
  // becomes 970.4, 0.1e1 becomes 1, a fraction of .000 is dropped and -0 becomes 0.
  struct Case {
    const char* type;
    const char* csv;
    const char* dump;
  } cases[] = {
      {"I", "-2147483647", "-2147483647"},
      {"I", "0", "0"},
      {"L", "TRUE", "true"},
      {"L", "false", "false"},
      {"T", "00:00:00", "00:00:00"},
      {"T", "23:59:59.999", "23:59:59.999"},
      {"T", "07:05:09.000", "07:05:09"},
      {"@", "2024-02-29 13:45:00.250", "2024-02-29 13:45:00.250"},
      {"@", "0001-01-01 00:00:00", "0001-01-01 00:00:00"},
      {"@", "9999-12-31 23:59:59", "9999-12-31 23:59:59"},
      {"N", "0.17", "0.17"},
      {"N", "970.40", "970.4"},
      {"$", "0.1e1", "1"},
      {"N", "-1e-300", "-1e-300"},
      {"S", "-0", "0"},
  };
  std::string dir = kit::TempDir();
  for (const Case& c : cases) {
    std::string head = std::string("F:") + c.type + "\n";
    // The extra empty line adds a blank second record, so each type is also checked for keeping a
    // blank apart from a value such as 0 or false. For S and -0 the table is made from
    // "F:S\n-0\n\n" and must dump as "F:S\n0\n\"\"\n".
    kit::MakeTable(dir + "t", head + c.csv + "\n\n");
    EXPECT_EQ(kit::DumpTable(dir + "t"), head + c.dump + "\n\"\"\n") << c.type << " " << c.csv;
  }
}

// A graphic value as a table stores it: a marker and the image's length,
// then the image file.
std::string Graphic(const std::string& image) {
  // The length is a four-byte number, low byte first, of which only the low byte is filled in, so
  // the image must stay under 256 bytes. For the six bytes of GIF89a it is 06 00 00 00. Dump
  // leaves out these eight bytes and shows the image alone.
  std::string prefix = std::string("\x02\0\0\0", 4) + char(image.size()) + std::string(3, '\0');
  return prefix + image;
}

// The kinds only other programs write, in a Paradox 7 table with a blob
// file: BCD, bytes, and memo and binary values held in the record, in a
// block of small values and in a block of their own.
TEST(Kvtable, DumpsBcdBytesMemoAndBinaryKinds) {
  std::string dir = kit::TempDir();
  pxfile::Blobs mb;
  std::string longMemo;
  for (int i = 0; i < 600; i++) longMemo += "line " + std::to_string(i) + "\r\n";
  pxfile::Table t;
  t.codePage = 1252;
  t.fields = {{"Price", 0x17, 2}, {"Raw", 0x18, 3},  {"Notes", 0x0C, 20}, {"Fmt", 0x0E, 11},
              {"Bin", 0x0D, 11},  {"Pic", 0x10, 11}, {"Ole", 0x0F, 11}};
  // The blob file gets its blocks in this order: Fmt, Bin, Pic, then the
  // second and third records' memos.
  std::string first = pxfile::Bcd(false, 2, std::string(27, '0') + "12345");  // 123.45
  first += std::string("\x01\x00\xff", 3) + pxfile::Blob(mb, "short memo", 10, true);
  first += pxfile::Blob(mb, "\x01{rtf}", 1, true);
  first += pxfile::Blob(mb, std::string("\0\x01", 2), 1, true);
  first += pxfile::Blob(mb, Graphic("GIF89a"), 1, false);
  first += pxfile::Blob(mb, "", 1, true);
  std::string blanks = pxfile::Blank(11) + pxfile::Blank(11) + pxfile::Blank(11) + pxfile::Blank(11);
  std::string second = pxfile::Bcd(true, 2, std::string(29, '0') + "050") + pxfile::Blank(3);  // -0.50
  second += pxfile::Blob(mb, "Caf\xE9, \"quoted\"\r\nand more than ten", 10, true) + blanks;
  std::string third = pxfile::Blank(17) + pxfile::Blank(3) + pxfile::Blob(mb, longMemo, 10, false);
  t.records = {first, second, third + blanks};
  kit::WriteFile(dir + "k.db", pxfile::Db(t));
  kit::WriteFile(dir + "K.MB", mb.bytes);
  std::string quotedMemo = "\"";
  for (char c : longMemo) quotedMemo += c;
  quotedMemo += "\"";
  EXPECT_EQ(kit::DumpTable(dir + "k"),
            "Price:#2,Raw:Y3,Notes:M10,Fmt:F1,Bin:B1,Pic:G1,Ole:O1\n"
            "123.45,0100ff,short memo,017b7274667d,0001,474946383961,\n"
            "-0.50,,\"Caf\xC3\xA9, \"\"quoted\"\"\r\nand more than ten\",,,,\n"
            ",," + quotedMemo + ",,,,\n");

  // Without its blob file, or with one cut short, the dump fails whole
  // and names the table, the record and the field.
  std::remove((dir + "K.MB").c_str());
  auto missing = kit::Run({KvtableBin(), "dump", dir + "k.db"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, dir + "k.db: record 1, field Fmt: its blob file (.mb) is missing\n");
  kit::WriteFile(dir + "k.mb", mb.bytes.substr(0, 4096 * 3 + 5));
  auto cut = kit::Run({KvtableBin(), "dump", "-o", dir + "out.csv", dir + "k.db"});
  EXPECT_EQ(cut.status, 1);
  EXPECT_NE(cut.err.find(dir + "k.db: record 1, field Pic: Blob file corrupted"), std::string::npos)
      << cut.err;
  EXPECT_EQ(kit::Entries(dir), (std::set<std::string>{"k.db", "k.mb"}));
}

TEST(Kvtable, CodePageOfTheTableHeader) {
  std::string dir = kit::TempDir();
  std::string csv = "Name:A20,Caf\xC3\xA9:S\nSan Jos\xC3\xA9 \xE2\x82\xAC,1\n";
  kit::WriteFile(dir + "in.csv", csv);
  auto made = kit::Run({KvtableBin(), "make", "--codepage", "1252", dir + "w.db", dir + "in.csv"});
  ASSERT_EQ(made.status, 0) << made.err;
  // In code page 1252 the accented letter is the byte E9 and the euro sign 80. The dump below is
  // run without --codepage, so it can only get this right from what make stored in the table's
  // header. The field name goes through the same conversion as the text.
  EXPECT_NE(kit::ReadFile(dir + "w.db").find("San Jos\xE9 \x80"), std::string::npos);
  EXPECT_EQ(kit::DumpTable(dir + "w"), csv);
  auto info = kit::Run({KvtableBin(), "info", dir + "w.db"});
  EXPECT_NE(info.out.find("Code page:     1252\n"), std::string::npos) << info.out;
  // Code page 850 has no euro sign.
  auto refused = kit::Run({KvtableBin(), "make", "--codepage", "850", dir + "d.db", dir + "in.csv"});
  // The accented letters exist in code page 850, so the refusal names the first character that
  // does not, the euro sign.
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("U+20AC '\xE2\x82\xAC' has no code page 850 form"), std::string::npos)
      << refused.err;
  // A code page of two-byte characters reads back whole.
  std::string japanese =
      "\xE5\x90\x8D\xE5\x89\x8D:A10\n\xE6\x97\xA5\xE6\x9C\xAC \xEF\xBD\xB6\xEF\xBE\x85\n";
  kit::WriteFile(dir + "ja.csv", japanese);
  auto ja = kit::Run({KvtableBin(), "make", "--codepage", "932", dir + "ja.db", dir + "ja.csv"});
  ASSERT_EQ(ja.status, 0) << ja.err;
  // The text mixes widths: the two kanji take two bytes each, the space and the two half-width
  // katakana one byte each. Treating each byte as a character would break it.
  EXPECT_NE(kit::ReadFile(dir + "ja.db").find("\x93\xFA\x96\x7B \xB6\xC5"), std::string::npos);
  EXPECT_EQ(kit::DumpTable(dir + "ja"), japanese);
}

// The second make uses the -o form, so both ways of naming the table are covered. The two CSV
// files differ in field name and value, which lets the dump show which of them the table came
// from.
TEST(Kvtable, RefusesToOverwriteWithoutForce) {
  std::string dir = kit::TempDir();
  kit::WriteFile(dir + "a.csv", "A:S\n1\n");
  kit::WriteFile(dir + "b.csv", "B:S\n2\n");
  auto first = kit::Run({KvtableBin(), "make", dir + "t.db", dir + "a.csv"});
  ASSERT_EQ(first.status, 0) << first.err;
  auto again = kit::Run({KvtableBin(), "make", "-o", dir + "t.db", dir + "b.csv"});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err, dir + "t.db: exists; give --force to replace it\n");
  EXPECT_EQ(kit::DumpTable(dir + "t"), "A:S\n1\n");
  auto forced = kit::Run({KvtableBin(), "make", "--force", dir + "t.db", dir + "b.csv"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(kit::DumpTable(dir + "t"), "B:S\n2\n");
}

TEST(Kvtable, StandardStreamsOutputFileInfoAndVersion) {
  std::string dir = kit::TempDir();
  kit::WriteFile(dir + "in.csv", "Day:D,Text:A9,Count:I,Ok:L,Val:N\n2024-01-01,x,1,true,0.5\n");
  auto fromStdin = kit::Run({"/bin/sh", "-c",
                                  KvtableBin() + " make " + dir + "t.db - < " + dir + "in.csv"});
  ASSERT_EQ(fromStdin.status, 0) << fromStdin.err;
  auto toFile = kit::Run({KvtableBin(), "dump", "-o", dir + "out.csv", dir + "t.db"});
  EXPECT_EQ(toFile.status, 0);
  EXPECT_EQ(toFile.out, "");
  EXPECT_EQ(kit::ReadFile(dir + "out.csv"), kit::ReadFile(dir + "in.csv"));
  auto toStdout = kit::Run({KvtableBin(), "dump", "-o", "-", dir + "t.db"});
  EXPECT_EQ(toStdout.out, kit::ReadFile(dir + "in.csv"));
  auto tableFromStdin =
      kit::Run({"/bin/sh", "-c", KvtableBin() + " dump - < " + dir + "t.db"});
  EXPECT_EQ(tableFromStdin.out, kit::ReadFile(dir + "in.csv")) << tableFromStdin.err;
  auto junkFromStdin = kit::Run({"/bin/sh", "-c", KvtableBin() + " info - < " + dir + "in.csv"});
  EXPECT_EQ(junkFromStdin.status, 1);
  EXPECT_EQ(junkFromStdin.err, "<stdin>: Table is corrupted\n");

  auto info = kit::Run({KvtableBin(), "info", dir + "t.db"});
  EXPECT_EQ(info.status, 0);
  EXPECT_EQ(info.out,
            "Table:         " + dir + "t.db\n"
            "File version:  12 (Paradox 7)\n"
            "Code page:     437\n"
            "Records:       1\n"
            "Sort order:    0x62 (ANSIINTL)\n"
            "Block size:    2048 bytes\n"
            "Write-protected: no\n"
            "Fields:\n"
            "    1  Day                       D        4\n"
            "    2  Text                      A9       9\n"
            "    3  Count                     I        4  *\n"
            "    4  Ok                        L        1  *\n"
            "    5  Val                       N        8\n"
            "* As a data table this field stays blank in a calendar day box, which\n"
            "  shows only alpha (A), short (S), number (N) and currency ($) fields.\n");

  auto version = kit::Run({KvtableBin(), "--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("kvtable (kalvento) ", 0), 0u) << version.out;

  // Output that cannot be written is a failure, whatever the command: a
  // private /dev/full as standard output.
  KIT_NEEDS_PRIVATE_DEV();
  for (const std::string args : {"--help", "--version", "dump t.db", "info t.db"}) {
    auto full =
        kit::Run(kit::InPrivateDev({"/bin/sh", "-c", KvtableBin() + " " + args + " > /dev/full"}), dir);
    EXPECT_EQ(full.status, 1) << args;
    EXPECT_NE(full.err.find("kvtable: cannot write to standard output: no space left on device"),
              std::string::npos)
        << args << full.err;
  }
}

TEST(Kvtable, EncryptedTableIsNamedAsSuch) {
  std::string dir = kit::TempDir();
  kit::MakeTable(dir + "t", "A:S\n1\n");
  std::string data = kit::ReadFile(dir + "t.db");
  // Only this header byte changes and the records stay as they were, so the refusal has to come
  // from the header and not from records that look damaged.
  data[0x5C] = 0x12;  // the key of a Paradox 7 table, in its data header
  kit::WriteFile(dir + "t.db", data);
  auto r = kit::Run({KvtableBin(), "dump", dir + "t.db"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, dir + "t.db: table is encrypted (password-protected); kvtable cannot read it\n");
}

// Random damage to a table and its blob file ends in a dump or in a
// message naming the table, never in a crash or a hang.
TEST(Kvtable, DamagedTablesEndInAMessageNeverACrash) {
  std::string dir = kit::TempDir();
  pxfile::Blobs mb;
  pxfile::Table t;
  t.version = 9;
  t.fields = {{"Price", 0x17, 2}, {"Name", 0x01, 12}, {"Notes", 0x0C, 20}, {"Bin", 0x0D, 11}};
  // The lengths vary with i to spread the values over the different ways of storing them: record 0
  // has two empty ones, record 10 a memo of 370 bytes and a binary value of 1010.
  for (int i = 0; i < 120; i++) {
    std::string r = pxfile::Bcd(i % 2, 2, std::string(27, '0') + "12345") +
                    pxfile::Alpha("n" + std::to_string(i), 12);
    r += pxfile::Blob(mb, std::string(size_t(i * 37 % 900), 'x'), 10, i % 3 == 0);
    r += pxfile::Blob(mb, std::string(size_t(i * 101 % 3000), 'y'), 1, i % 2 == 0);
    t.records.push_back(r);
  }
  const std::string db = pxfile::Db(t);
  // The fixed seed makes each run damage the same bytes, so a failing round can be repeated from
  // its number.
  std::mt19937 random(11);
  auto pick = [&](size_t n) { return size_t(random() % n); };
  for (int round = 0; round < 80; round++) {
    // Each round starts from intact copies, so damage does not pile up.
    std::string d = db, m = mb.bytes;
    // Odd rounds hit only the first 768 bytes, where the header lies; even rounds may hit any byte
    // of the table.
    for (int k = 0; k < 4; k++) d[round % 2 ? pick(0x300) : pick(d.size())] = char(random());
    for (int k = 0; k < 3; k++) m[pick(m.size())] = char(random());
    // Every fifth round also cuts the table short, at any length from 0 up to one byte less than
    // the whole.
    if (round % 5 == 0) d.resize(pick(d.size()));
    kit::WriteFile(dir + "f.db", d);
    kit::WriteFile(dir + "f.mb", m);
    for (const char* cmd : {"dump", "info"}) {
      auto r = kit::Run({KvtableBin(), cmd, dir + "f.db"}, "", 10);
      // Damage may go unnoticed, so 0 is accepted as well as 1. A crash gives some other status
      // and stops the test at that round.
      ASSERT_TRUE(r.status == 0 || r.status == 1) << cmd << " round " << round << ": " << r.status;
      if (r.status == 1) {
        // A failure must be reported under the table's path, also when the damage is in the blob
        // file.
        ASSERT_EQ(r.err.rfind(dir + "f.db: ", 0), 0u) << r.err;
      }
    }
  }
}

}  // namespace
