// The test kit of the program: the units kit and, for the program's tests,
// the tables of a calendar run (a specification table with every field,
// the English language table, an overflow table), the run fixture, English
// names, the calendar files, and the built program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "kalvento/runspec.h"
#include "pdf/pdfscan.h"
#include "tests/screen/kit.h"

namespace kit {

// A specification table under construction.
struct SpecTable {
  struct Field {
    std::string name, type;
    std::vector<std::string> values;  // one per record
  };
  std::vector<Field> fields;
  int records = 1;

  // Starts from a monthly screen calendar of one data table "in3" for
  // January 1994, Sunday first, seven days, 80 by 66 characters.
  SpecTable();
  // Sets field `name` of record `record` (1-based) to `value`.
  SpecTable& Set(const std::string& name, const std::string& value, int record = 1);
  // Removes field `name` from the table.
  SpecTable& Omit(const std::string& name);
  // Sets the number of records (data tables).
  SpecTable& Records(int n);
  // The CSV text for kvtable.
  std::string Csv() const;
};

// The header row (fields and types, ending in a line feed) of every
// specification table: the first line of examples/xxxkvent.csv.
std::string SpecFieldsCsv();

// The language table with an "English" column (33 records).
std::string EnglishLanguageCsv();
// An empty overflow table (date, number, text).
std::string OverflowCsv();

// Makes a run directory `dir` (ending in '/'): the specification table,
// "language", "xxovflow" and data tables "in3".. from `data` CSV texts.
// An empty "SDir" becomes `dir`, so the language table is found there.
void MakeRun(const std::string& dir, const SpecTable& spec,
             const std::vector<std::string>& data);

// Makes in `dir` (ending in '/') a busy calendar run: a year of days with
// 25 entries each, more than a box holds, written to all three outputs
// (the calendar files and the output file out.txt), so that the run
// flushes its calendar files and appends to its overflow table from the
// first pages to the last; the overflow table holds the records of
// `overflow` (CSV rows) first. Made once for each `overflow`, then copied.
void MakeBusyRun(const std::string& dir, const std::string& overflow = "");

std::string KalventoBin();
// Runs the built program as the calling application does for a calendar:
// "C", `dir` as the private directory and the current one, `monitor`,
// ASCII order, `runArgument`.
RunResult Calendar(const std::string& dir, const std::string& runArgument = "4",
                   const std::string& monitor = "Color");

// `text` as one field of a CSV row, quoted as the table tool quotes.
std::string CsvField(const std::string& text);

// UTF-8 text as code page 437 bytes, by the table tool's conversion; fails
// the test on characters without a code page 437 form.
std::string Cp437(const std::string& utf8);

// English weekday names from Sunday and month names from January.
inline const char* const EnglishDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
inline const char* const EnglishMonths[12] = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// English weekday, month and short month names, month-first dates, " to ",
// into `spec`.
void SetEnglishNames(RunSpec& spec);

// The three calendar `files` as files "plain", "print" and "dest" in `dir`.
void OpenOutputs(CalendarFiles& files, const std::string& dir);
void CloseOutputs(CalendarFiles& files);

// The date that cell 1 of cells_ holds after the `cell1` step.
inline const DateRec Day1{1, 10, 1994};

// One record of the overflow table as read back.
struct OverflowRecord {
  DateRec date;
  int16_t no = 0;
  std::string text;
};

// The steps of a calendar run's set-up that a test of RunTest takes, in
// this order, after the set-up spec_, the tables and files tables_
// and the grid cells_ are reset and a fresh directory dir_ is made.
struct Steps {
  bool privateDir = false;    // dir_ is spec_'s PrivDir_a and the error file's directory
  bool engine = false;        // the table layer started, ASCII order
  bool englishNames = false;  // SetEnglishNames(spec_)
  bool outputs = false;       // OpenOutputs(tables_.files, dir_)
  bool cell1 = false;         // cell 1 of cells_ active on Day1
  bool screen = false;        // the screen cells cleared (fw::Reset)
};

// The run fixture: a test opts into the steps it needs by constructing the
// fixture with them; the calendar files are closed and the table layer is
// stopped after the test.
class RunTest : public ::testing::Test {
 protected:
  explicit RunTest(Steps steps = {}) : steps_(steps) {}
  void SetUp() override;
  void TearDown() override;
  // Back to the start of the test: the set-up, tables and grid reset
  // and the steps other than the engine's taken again (the calendar files
  // made anew); for tests that run several cases in turn.
  void Restart();

  // Creates an empty overflow table (by default date, short, A255) and
  // opens it as the overflow table of tables_; the running number starts at 0.
  void StartOverflow(const std::string& name,
                     const std::string& header = "Date:D,No:S,Text:A255");
  // Closes the overflow table and reads every record back from disk.
  std::vector<OverflowRecord> ReadOverflow();
  // Makes data table `t` from CSV text and opens it as a run does, every
  // column after the date shown (in spec_).
  void OpenDataTable(int16_t t, const std::string& name, const std::string& csv);
  // Makes the holiday table from CSV text, opens it as a run does and
  // turns holidays on (in spec_).
  void OpenHolidays(const std::string& csv);

  std::string dir_;
  RunSpec spec_;      // the run's set-up, as a test builds it
  RunTables tables_;  // the run's open tables, as the steps open them
  CellAry cells_;     // the grid of the page in work

 private:
  // The steps after the reset, the engine's when `engine`.
  void TakeSteps(bool engine);

  Steps steps_;
  std::string overflowPath_;
};

// The print mode after the printer strings of `text`, as the PDF renderer
// reads them, and the bytes left when they are cut out.
struct Scanned {
  pdfscan::Mode mode;
  std::string rest;
};
Scanned ScanPrint(std::string_view text);

}  // namespace kit
