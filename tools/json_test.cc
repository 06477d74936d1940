// kvtable dump --json through the built program, read back by python3's
// json module: every field type, text that JSON escapes, code pages, the
// output forms and the options that do not go with it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/paradox/kit.h"

namespace {

using kit::KvtableBin;

// Every type make writes, text that needs escaping, and a blank record.
TEST(DumpJson, EveryTypeMakeWritesReadsBackAsItsJsonType) {
  std::string dir = kit::TempDir();
  kit::MakeTable(dir + "t",
                 "Text:A60,Day:D,Count:S,Amount:$,Value:N,Big:I,Ok:L,At:T,Stamp:@,Id:+\n"
                 "\"say \"\"hi\"\" \\ tab\t\x01\r\nGr\xC3\xBC\xC3\x9F\x65 \xE2\x88\x9A\",2024-02-29,-32767,"
                 "-1.25,1e-07,2147483647,true,07:05:09.250,2024-02-29 13:45:00,7\n"
                 ",,,,,,,,,\n"
                 "x,0001-01-01,0,0.1,123456789.125,-5,false,00:00:00,9999-12-31 23:59:59,\n");
  kit::RunResult r = kit::Run({KvtableBin(), "dump", "--json", dir + "t.db"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1),
            "{\"Text\":\"say \\\"hi\\\" \\\\ tab\\u0009\\u0001\\u000d\\u000aGr\xC3\xBC\xC3\x9F\x65 "
            "\xE2\x88\x9A\",\"Day\":\"2024-02-29\",\"Count\":-32767,\"Amount\":-1.25,"
            "\"Value\":1e-07,\"Big\":2147483647,\"Ok\":true,\"At\":\"07:05:09.250\","
            "\"Stamp\":\"2024-02-29T13:45:00\",\"Id\":7}\n");
  EXPECT_EQ(kit::JsonFields(dir + "t.db"),
            (std::vector<std::string>{
                "1 Text str 'say \"hi\" \\\\ tab\\t\\x01\\r\\nGr\\xfc\\xdfe \\u221a'",
                "1 Day str '2024-02-29'", "1 Count int -32767", "1 Amount float -1.25",
                "1 Value float 1e-07", "1 Big int 2147483647", "1 Ok bool True",
                "1 At str '07:05:09.250'", "1 Stamp str '2024-02-29T13:45:00'", "1 Id int 7",
                "2 Text NoneType None", "2 Day NoneType None", "2 Count NoneType None",
                "2 Amount NoneType None", "2 Value NoneType None", "2 Big NoneType None",
                "2 Ok NoneType None", "2 At NoneType None", "2 Stamp NoneType None",
                "2 Id int 8",  // make numbers a blank autoincrement cell
                "3 Text str 'x'", "3 Day str '0001-01-01'", "3 Count int 0",
                "3 Amount float 0.1", "3 Value float 123456789.125", "3 Big int -5",
                "3 Ok bool False", "3 At str '00:00:00'", "3 Stamp str '9999-12-31T23:59:59'",
                "3 Id int 9"}));
}

// Graphic values as the table stores them: a marker and the image's
// length, then the image file.
std::string Graphic(const std::string& image) {
  return std::string("\x02\0\0\0", 4) + char(image.size()) + std::string(3, '\0') + image;
}

// The types only other programs write: bytes, binary and graphic values in
// base64 (every length's padding), a memo from the .mb file, BCD in its
// shortest form, and numbers that JSON cannot spell, as strings.
TEST(DumpJson, TypesOtherProgramsWriteAndNumbersJsonCannotSpell) {
  std::string dir = kit::TempDir();
  pxfile::Blobs mb;
  pxfile::Table t;
  t.fields = {{"Raw", 0x18, 3}, {"Bin", 0x0D, 11}, {"Pic", 0x10, 11},
              {"Notes", 0x0C, 11}, {"Price", 0x17, 2}, {"Value", 0x06, 8}};
  t.records = {
      std::string("\x01\x00\xff", 3) + pxfile::Blob(mb, std::string("\0\xfb", 2), 1, true) +
          pxfile::Blob(mb, Graphic("BMx"), 1, false) +
          pxfile::Blob(mb, "memo \"text\"\r\nmore", 1, true) +
          pxfile::Bcd(false, 2, std::string(27, '0') + "12350") + pxfile::Double(1.0 / 0.0),
      std::string("ab\0", 3) + pxfile::Blob(mb, "abcd", 1, true) + pxfile::Blank(11) +
          pxfile::Blank(11) + pxfile::Bcd(true, 2, std::string(29, '0') + "500") +
          pxfile::Double(-1e300),
      pxfile::Blank(3) + pxfile::Blank(11) + pxfile::Blank(11) + pxfile::Blank(11) +
          pxfile::Bcd(false, 2, std::string(32, '0')) + pxfile::Blank(8)};
  kit::WriteFile(dir + "t.db", pxfile::Db(t));
  kit::WriteFile(dir + "t.mb", mb.bytes);
  EXPECT_EQ(kit::JsonFields(dir + "t.db"),
            (std::vector<std::string>{
                "1 Raw str 'AQD/'", "1 Bin str 'APs='", "1 Pic str 'Qk14'",
                "1 Notes str 'memo \"text\"\\r\\nmore'", "1 Price float 123.5",
                "1 Value str 'inf'",
                "2 Raw str 'YWIA'", "2 Bin str 'YWJjZA=='", "2 Pic NoneType None",
                "2 Notes NoneType None", "2 Price int -5", "2 Value float -1e+300",
                "3 Raw NoneType None", "3 Bin NoneType None", "3 Pic NoneType None",
                "3 Notes NoneType None", "3 Price int 0", "3 Value NoneType None"}));
}

// Equal field names, which a JSON reader would take as one key keeping one
// value, are renamed as dump --sql renames them; a BCD value whose digits
// a double does not keep is a string (a reader would round it), one a
// double keeps a number.
TEST(DumpJson, EqualNamesRenamedAndBcdADoubleCannotHoldAsText) {
  std::string dir = kit::TempDir();
  pxfile::Table t;
  t.fields = {{"Name", 0x03, 2}, {"Name", 0x03, 2}, {"Name_2", 0x03, 2}, {"NAME", 0x03, 2},
              {"Big", 0x17, 12}, {"Small", 0x17, 19}};
  std::string names = pxfile::Short(1) + pxfile::Short(2) + pxfile::Short(3) + pxfile::Short(4);
  t.records = {names + pxfile::Bcd(false, 12, "12345678901234567890123456789012") +
                   pxfile::Bcd(false, 19, std::string(13, '0') + "1229999999999999980"),
               names + pxfile::Bcd(true, 12, std::string(17, '0') + "123456789012345") +
                   pxfile::Bcd(false, 19, std::string(13, '0') + "1250000000000000000")};
  kit::WriteFile(dir + "t.db", pxfile::Db(t));
  EXPECT_EQ(kit::JsonFields(dir + "t.db"),
            (std::vector<std::string>{
                "1 Name int 1", "1 Name_2_2 int 2", "1 Name_2 int 3", "1 NAME int 4",
                "1 Big str '12345678901234567890.123456789012'",
                "1 Small str '0.122999999999999998'",
                "2 Name int 1", "2 Name_2_2 int 2", "2 Name_2 int 3", "2 NAME int 4",
                "2 Big float -123.456789012345", "2 Small float 0.125"}));
}

// Keys and text in the table's code page, as for CSV: the header's, the
// sort order's, or the one given.
TEST(DumpJson, TextAndNamesInTheTablesCodePage) {
  std::string dir = kit::TempDir();
  kit::WriteFile(dir + "t.csv", "Gr\xC3\xB8n:A12\nSm\xC3\xB8rrebr\xC3\xB8\x64\n");  // o-slash: 0x9B
  kit::RunResult made =
      kit::Run({KvtableBin(), "make", "--codepage", "850", dir + "t.db", dir + "t.csv"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(kit::JsonFields(dir + "t.db"),
            std::vector<std::string>{"1 Gr\xC3\xB8n str 'Sm\\xf8rrebr\\xf8\x64'"});
  // 0x9B is a cent sign in 437.
  EXPECT_EQ(kit::JsonFields(dir + "t.db", {"--codepage", "437"}),
            std::vector<std::string>{"1 Gr\xC2\xA2n str 'Sm\\xa2rrebr\\xa2\x64'"});

  pxfile::Table roman8;  // Paradox 4.x, no code page, an HP Roman-8 sort order
  roman8.version = 9;
  roman8.codePage = 0;
  roman8.sortOrder = "BLROM800";
  roman8.fields = {{"Stadt", 0x01, 12}};
  roman8.records = {pxfile::Alpha("M\xCF" "nchen", 12)};
  kit::WriteFile(dir + "r.db", pxfile::Db(roman8));
  EXPECT_EQ(kit::JsonFields(dir + "r.db"), std::vector<std::string>{"1 Stadt str 'M\\xfcnchen'"});
}

// -o writes a file and - reads the table from standard input, as for CSV;
// the CSV header and the SQL form do not go with it, nor do the other
// commands take it.
TEST(DumpJson, OutputFormsAndOptionsThatDoNotGoWithIt) {
  std::string dir = kit::TempDir();
  kit::MakeTable(dir + "t", "A:S,B:A3\n1,x\n,\n");
  const std::string lines = "{\"A\":1,\"B\":\"x\"}\n{\"A\":null,\"B\":null}\n";
  kit::RunResult r = kit::Run({KvtableBin(), "dump", "--json", "-o", dir + "t.json", dir + "t.db"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(kit::ReadFile(dir + "t.json"), lines);
  r = kit::Run({"/bin/sh", "-c", "'" + KvtableBin() + "' dump --json -o - - < '" + dir + "t.db'"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, lines);
  kit::MakeTable(dir + "none", "A:S\n");
  r = kit::Run({KvtableBin(), "dump", "--json", dir + "none.db"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");

  const std::vector<std::vector<std::string>> refused = {
      {"dump", "--json", "--header=names", "T"},
      {"dump", "--header=none", "--json", "T"},
      {"dump", "--json", "--sql", "T"},
      {"info", "--json", "T"},
      {"make", "--json", dir + "u.db", dir + "t.csv"},
      {"set", "--json", "T", "A=2"},
      {"dump", "--record", "1", "T"},
  };
  for (std::vector<std::string> args : refused) {
    for (std::string& a : args)
      if (a == "T") a = dir + "t.db";
    args.insert(args.begin(), KvtableBin());
    r = kit::Run(args);
    EXPECT_EQ(r.status, 2) << args[1] << " " << args[2] << " " << args[3];
    EXPECT_NE(r.err.find("Usage: kvtable"), std::string::npos) << r.err;
  }
  r = kit::Run({KvtableBin(), "dump", "--json", "--header=names", dir + "t.db"});
  EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1),
            "kvtable: --json writes no CSV header: --header does not go with it\n");
  EXPECT_EQ(kit::ReadFile(dir + "t.json"), lines);
}

}  // namespace
