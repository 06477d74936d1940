// The table tool: makes Paradox tables from CSV files, dumps them back and
// describes them.
#pragma once

#include <string>
#include <vector>

#include "base/target.h"
#include "paradox/px.h"

namespace kvtable {

// The kvtable command: runs the command line `argv` and returns the exit
// status. Starts and stops the table layer itself.
int Main(int argc, char** argv);

// The first line of a dump: typed names (which make reads), plain names, none.
enum class HeaderForm { Typed, Names, None };

// The copy of standard input that dump - and info - read: the slots
// (temporaries) of the file and of its private directory; -1 when none.
struct StdinCopy {
  int file = -1;
  int dir = -1;
};

// Command-line options shared by the commands.
struct Options {
  bool force = false;          // make: replace an existing table
  int codePage = 437;          // make: code page of the new table's text
  bool codePageGiven = false;  // dump, info: read the text in `codePage`
  HeaderForm header = HeaderForm::Typed;  // dump
  bool headerGiven = false;
  bool sql = false;            // dump: SQL statements for sqlite3 instead of CSV
  bool json = false;           // dump: one JSON object a record instead of CSV
  int32_t record = 0;          // set: the record to change, from 1; 0 when not given
  bool wait = false;           // set, make: wait for a table in use instead of refusing it
  std::string output = "-";    // dump, info: where the text goes
  std::string label;           // dump, info: the table's name in messages, when not its path
  StdinCopy* stdinCopy = nullptr;  // dump, info: the copy of standard input, removed once open
};

// Makes table file `dbPath` from CSV file `csvPath` ("-" for standard
// input); returns the exit status.
int Make(const std::string& dbPath, const std::string& csvPath, const Options& options);
// Writes table file `dbPath` as CSV; returns the exit status.
int Dump(const std::string& dbPath, const Options& options);
// Sets fields of one record of table file `dbPath` in place from
// FIELD=VALUE `assignments`; returns the exit status.
int Set(const std::string& dbPath, const std::vector<std::string>& assignments,
        const Options& options);
// Describes table file `dbPath`: header facts and fields; returns the exit status.
int Info(const std::string& dbPath, const Options& options);
// Describes each table in one line; returns the exit status.
int InfoLines(const std::vector<std::string>& dbPaths, const Options& options);

// dump - and info -: runs `command` on a copy of the table that standard
// input holds; returns its exit status.
int OnStdinTable(int (*command)(const std::string&, const Options&), Options options);
// Removes that copy; the command calls it once the table is open.
void RemoveStdinCopy(StdinCopy& copy);

// The table name of a table file path: the path without its ".db".
std::string TableName(const std::string& dbPath);
// The table file path of an argument: as given when it ends in ".db", else with ".db".
std::string TablePath(const std::string& arg);
// The message for a failure of the table layer.
std::string EngineMessage(paradox::PXCode code);
// Reports a failure of the table layer on `file` on standard error.
void ReportEngine(const std::string& file, paradox::PXCode code);
// The name of table file `dbPath` in messages.
std::string Label(const std::string& dbPath, const Options& options);
// Opens table file `dbPath` for reading, reporting a failure on its label;
// false then. A copy of standard input is removed once open.
bool OpenTable(const std::string& dbPath, const Options& options, paradox::TableHandle& table);
// Opens it so under lock `lock`, waiting for a table in use when
// options.wait.
bool OpenTable(const std::string& dbPath, const Options& options, paradox::TableHandle& table,
               paradox::TableLock lock);
// The message for a table that another process's lock keeps from a
// command that holds `lock`.
std::string InUse(paradox::TableLock lock);

// The output of a command (-o): standard output for "-", else the file or
// device `path` by the rule of base/target.h; false after reporting why it
// cannot be written.
bool OpenOutput(const std::string& path, target::Sink& out);
// Ends the output: when `keep` and no write failed (`err`, an errno, is 0),
// puts it in place; otherwise drops it, an old file kept. False after
// reporting a failure (none when not `keep`).
bool EndOutput(target::Sink& out, int err, bool keep);

}  // namespace kvtable
