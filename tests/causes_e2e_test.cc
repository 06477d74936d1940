// Every failed run names its cause once on standard error, through the
// built program, beside the error file and the exit status that the caller
// reads: the table as the run opened it and the setting that named it, the
// record and the field where there is one; a refused setting with its value
// and what is allowed; a calendar file with the reason.
#include <cstdio>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/kit.h"

namespace {

// `text` with every "@" replaced by the run's directory.
std::string InDir(std::string text, const std::string& dir) {
  for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + dir.size()))
    text.replace(at, 1, dir);
  return text;
}

const std::string Data = "Date:D,Text:A20\n1994-01-05,Meeting\n";

// One failed run: what is changed in the run directory, the call, and what
// the caller and the person read.
struct Case {
  std::string name;
  std::function<void(kit::SpecTable&)> spec;
  std::function<void(const std::string& dir)> tables;  // after the run's tables are made
  std::string call = "C";
  int status = 0;
  std::string errorFile;  // without its line end; empty: none
  std::string err;        // standard error, "@" the run's directory
};

TEST(Causes, EveryFailedRunNamesItsCause) {
  auto none = [](kit::SpecTable&) {};
  auto same = [](const std::string&) {};
  auto remove = [](const char* name) {
    return [name](const std::string& dir) { std::remove((dir + name).c_str()); };
  };
  const Case cases[] = {
      {"data table missing", [](kit::SpecTable& s) { s.Set("Input", "inx"); }, same, "C", 0,
       "Table was not found",
       "kalvento: table @inx3 (data table 1; \"Input\" is \"inx\"): Table was not found\n"},
      {"language column missing", [](kit::SpecTable& s) { s.Set("Language", "Englsh"); }, same,
       "C", 0, "Invalid field name",
       "kalvento: table @language (the language table; \"SDir\" is \"@\"), field \"Englsh\" "
       "(named by \"Language\"): Invalid field name\n"},
      {"language table in no directory", none,
       [](const std::string& dir) {
         kit::MakeTable(dir + "xxxkvent", kit::SpecTable().Set("SDir", dir + "nodir/").Csv());
       },
       "C", 0, "Table was not found",
       "kalvento: table @nodir/language (the language table; \"SDir\" is \"@nodir/\"): "
       "Table was not found\n"},
      {"private language table missing", [](kit::SpecTable& s) { s.Set("Net", "z"); }, same, "C",
       0, "Table was not found",
       "kalvento: table @in1 (the language table; \"Net\" is \"z\", \"Input\" is \"in\"): "
       "Table was not found\n"},
      {"language table short",  none,
       [](const std::string& dir) {
         std::string csv = kit::EnglishLanguageCsv();
         size_t cut = 0;
         for (int line = 0; line < 21; ++line) cut = csv.find('\n', cut) + 1;
         kit::MakeTable(dir + "language", csv.substr(0, cut));
       },
       "C", 0, "End of table",
       "kalvento: table @language (the language table; \"SDir\" is \"@\"), record 21: "
       "End of table\n"},
      {"holiday table missing", [](kit::SpecTable& s) { s.Set("Holidays", "Yes"); }, same, "C",
       0, "Table was not found",
       "kalvento: table @holidays (the holiday table, as \"Holidays\" is \"Yes\"; \"SDir\" is "
       "\"@\"): Table was not found\n"},
      {"holiday table without its date", [](kit::SpecTable& s) { s.Set("Holidays", "Yes"); },
       [](const std::string& dir) { kit::MakeTable(dir + "holidays", "Day:D,Name:A20\n1994-01-01,New Year\n"); },
       "C", 0, "Invalid field name",
       "kalvento: table @holidays (the holiday table, as \"Holidays\" is \"Yes\"; \"SDir\" is "
       "\"@\"), field \"Date\": Invalid field name\n"},
      {"overflow table missing", none, remove("xxovflow.db"), "C", 0, "Table was not found",
       "kalvento: table @xxovflow (the overflow table; \"Overflow\" is \"xxovflow\"): "
       "Table was not found\n"},
      {"specification field missing", [](kit::SpecTable& s) { s.Omit("Border"); }, same, "C", 0,
       "Invalid field name",
       "kalvento: table @xxxkvent (the specification table), record 1, field \"Border\": "
       "Invalid field name\n"},
      {"specification table missing", none, remove("xxxkvent.db"), "C", 0, "Table was not found",
       "kalvento: table @xxxkvent (the specification table): Table was not found\n"},
      {"data table empty", none,
       [](const std::string& dir) { kit::MakeTable(dir + "in3", "Date:D,Text:A20\n"); }, "C", 0,
       "Operation on empty table",
       "kalvento: table @in3 (data table 1; \"Input\" is \"in\"): Operation on empty table\n"},
      {"data table dated in text", none,
       [](const std::string& dir) { kit::MakeTable(dir + "in3", "Date:A10,Text:A20\n1994-01-05,x\n"); },
       "C", 0, "Data type mismatch",
       "kalvento: table @in3 (data table 1; \"Input\" is \"in\"), record 1, field 1 \"Date\": "
       "Data type mismatch\n"},
      {"second column missing", [](kit::SpecTable& s) { s.Set("Field 2", "Amount"); }, same, "C",
       0, "Invalid field handle",
       "kalvento: table @in3 (data table 1; \"Input\" is \"in\"), field 3 (shown as \"Field 2\" "
       "is \"Amount\"): Invalid field handle\n"},
      {"destination refused", [](kit::SpecTable& s) { s.Set("Dest", "X"); }, same, "C", 0,
       "201 Range check", "kalvento: \"Dest\" is \"X\": one of S, P, F is allowed\n"},
      {"destination blank", [](kit::SpecTable& s) { s.Set("Dest", ""); }, same, "C", 0,
       "201 Range check", "kalvento: \"Dest\" is \"\": one of S, P, F is allowed\n"},
      {"first weekday refused", [](kit::SpecTable& s) { s.Set("FirstDOW", "9"); }, same, "C", 0,
       "201 Range check", "kalvento: \"FirstDOW\" is 9: one of 1 to 7 is allowed\n"},
      {"days per week blank", [](kit::SpecTable& s) { s.Set("DaysPerWeek", ""); }, same, "C", 0,
       "201 Range check", "kalvento: \"DaysPerWeek\" is blank: one of 1 to 7 is allowed\n"},
      {"output file in no directory",
       [](kit::SpecTable& s) { s.Set("Dest", "F").Set("OutputFile", "nodir/cal.txt"); }, same, "C",
       3, "", "kalvento: cannot create nodir/cal.txt: no such directory\nRuntime error 3\n"},
      {"calendar file a directory", none,
       [](const std::string& dir) { ASSERT_EQ(::mkdir((dir + "xxkvent1.sc").c_str(), 0755), 0); },
       "C", 5, "", "kalvento: cannot write @xxkvent1.sc: is a directory\nRuntime error 5\n"},
      {"view without a calendar", none, same, "V", 2, "",
       "kalvento: cannot read @xxkvent1.sc: no such file or directory\nRuntime error 2\n"},
      {"view of a directory", none,
       [](const std::string& dir) { ASSERT_EQ(::mkdir((dir + "xxkvent1.sc").c_str(), 0755), 0); },
       "V", 5, "", "kalvento: cannot read @xxkvent1.sc: is a directory\nRuntime error 5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dir = kit::TempDir();
    kit::SpecTable spec;
    c.spec(spec);
    kit::MakeRun(dir, spec, {Data});
    c.tables(dir);
    kit::RunResult r =
        kit::Run({kit::KalventoBin(), c.call, dir, "Color", "ascii", "4"}, dir);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, InDir(c.err, dir));
    EXPECT_EQ(kit::ReadFile(dir + "xxxxkve.sc"), c.errorFile.empty() ? "" : c.errorFile + "\r\n");
  }
}

// A calendar file that cannot be deleted (on a file system mounted
// read-only, in a private mount namespace) is named with the reason.
TEST(Causes, DeleteNamesTheFileItCannotDelete) {
  KIT_NEEDS_PRIVATE_MOUNTS();
  std::string dir = kit::TempDir();
  kit::WriteFile(dir + "xxkvent1.sc", "a calendar\r\n");
  kit::RunResult r = kit::Run(kit::InPrivateMounts(
      {"/bin/sh", "-c",
       "mount --bind \"$1\" \"$1\" && mount -o remount,ro,bind \"$1\" && exec \"$0\" D \"$1\" Color ascii 4",
       kit::KalventoBin(), dir}));
  // Write-protected (150) has a message, but the error file cannot be
  // written there either: that cause is named too, and its code is the exit
  // status.
  EXPECT_EQ(r.status, 150);
  EXPECT_EQ(r.err, "kalvento: cannot delete " + dir + "xxkvent1.sc: read-only file system\n" +
                       "kalvento: cannot create a file in " + dir + ": read-only file system\n" +
                       "Runtime error 150\n");
  EXPECT_FALSE(kit::Exists(dir + "xxxxkve.sc"));
  EXPECT_EQ(kit::ReadFile(dir + "xxkvent1.sc"), "a calendar\r\n");
}

}  // namespace
