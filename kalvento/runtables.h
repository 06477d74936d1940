// The names of the tables a calendar run reads or appends to, built from
// the fields of the specification table, and the files of a run that no
// port or output file may ever be.
#pragma once

#include <string>
#include <vector>

#include "kalvento/runspec.h"

namespace runtables {

// The names of the tables of a run, as the specification table gives them.
struct Names {
  std::string privDir;    // the private directory, prefix of the private tables
  std::string input;      // "Input": base name of the private input tables
  std::string overflow;   // "Overflow": the overflow table, in the private directory
  std::string sdir;       // "SDir": directory of the shared tables, separator included
  bool net = false;       // "Net" is "z": the private language and holiday tables
  bool holidays = false;  // "Holidays" is "Yes": the holiday table is read
  int dataTables = 0;     // data tables, 1..MaxTables
};

// The names as the run's set-up (RunSpec) holds them.
Names FromSpec(const RunSpec& spec);

// The tables named by `n`, the private directory in front.
std::string LanguageTable(const Names& n);
std::string DataTable(const Names& n, int t);
std::string HolidayTable(const Names& n);
std::string OverflowTable(const Names& n);

// How a failure names each table of a run: `table NAME (what it is;
// the settings that named it and their values)`, NAME as the table was
// opened.
std::string DataPlace(const Names& n, int t);
std::string LanguagePlace(const Names& n);
std::string HolidayPlace(const Names& n);
std::string OverflowPlace(const Names& n);
// The specification table of private directory `privDir`: `table NAME
// (the specification table)`.
std::string SpecPlace(const std::string& privDir);

// The files of a run named by `n`: the calendar file, the print file, the
// error file, and the files of the specification table and of every table
// the run reads or appends to, those that exist.
std::vector<std::string> RunFiles(const Names& n);

}  // namespace runtables
