// The table tool: makes Paradox tables from CSV files and dumps them back.
#pragma once

#include <string>

#include "paradox/px.h"

namespace kvtable {

// The kvtable command: runs the command line `argv` and returns the exit
// status. Starts and stops the table layer itself.
int Main(int argc, char** argv);

// Makes table file `dbPath` from CSV file `csvPath`; returns the exit status.
int Make(const std::string& dbPath, const std::string& csvPath);
// Writes table file `dbPath` as CSV to standard output; returns the exit status.
int Dump(const std::string& dbPath);

// The table name of a table file path: the path without its ".db".
std::string TableName(const std::string& dbPath);
// The table file path of an argument: as given when it ends in ".db", else with ".db".
std::string TablePath(const std::string& arg);
// Reports a failure of the table layer on `file` on standard error.
void ReportEngine(const std::string& file, paradox::PXCode code);

}  // namespace kvtable
