// Building the tables of a calendar run for tests: a specification table
// with every field (values settable per record, fields removable), the
// English language table and an empty overflow table.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/testutil.h"

namespace fixtures {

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

// Settings reset, a fresh private directory in PrivDir_a and a started
// engine for each test; the engine is stopped afterwards.
class RunDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string dir_;
};

// Lines of a CR LF text file, without their line ends.
std::vector<std::string> Lines(const std::string& text);

// Runs the built program as the calling application does for a calendar:
// "C", `dir` as the private directory and the current one, `monitor`,
// ASCII order, `runArgument`.
testutil::RunResult Calendar(const std::string& dir, const std::string& runArgument = "4",
                             const std::string& monitor = "Color");

// UTF-8 text as code page 437 bytes (iconv); fails the test on characters
// without a code page 437 form.
std::string Cp437(const std::string& utf8);

}  // namespace fixtures
