// Opening the run's files and tables once the specification table is read.
#pragma once

#include <string>

#include "kalvento/dates.h"
#include "kalvento/runspec.h"
#include "kalvento/tableorder.h"

namespace runfiles {

// Creates the calendar files and the direct destination of `spec`, writes
// the printer set-up, reads the language table into `spec`, opens the data
// tables (their field types and range flags into `spec`) and widens
// `first`/`last` to their dates, shows the progress screen and opens the
// overflow and holiday tables, into `tables` (which a failure leaves as far
// as they were opened, for the failure path to write out the files).
void OpenRunFiles(RunSpec& spec, RunTables& tables, DateRec& first, DateRec& last);
// Closes the data, overflow and holiday `tables` and the calendar files.
void CloseRunFiles(const RunSpec& spec, RunTables& tables);
// The tables a run reads, opened as OpenRunFiles opens them and nothing
// else: the language table, the data tables (`first`/`last` widened to
// their dates) and the holiday table; for a walk of the pages without
// calendar files. CloseInputs closes the data and holiday tables.
RunTables OpenInputs(RunSpec& spec, DateRec& first, DateRec& last);
void CloseInputs(const RunSpec& spec, const RunTables& tables);
// For a direct destination that names a PDF or a CUPS queue, makes the
// PDF or the job from the closed calendar file ("F") or print file ("P");
// a failure ends the run. (The run's walk writes an iCalendar file or an
// HTML page.)
void DeliverDestination(const RunSpec& spec);
// Writes out what a failed run has buffered, as far as the disk allows:
// the appended records first, so that an overflow marker already in the
// calendar file has its record, then the buffered lines of the open
// calendar `files` and direct destination, each put in place so that it
// holds the lines made so far (the failure path).
void FlushRunFiles(CalendarFiles& files);

// The steps of OpenRunFiles that open one table, for a run and for tests.
// Opens table `name` as data table `t` (1..MaxTables) of `tables`: the field types of
// its shown columns (column 1 always, 2 and 3 when Field2_a/Field3_a name
// them) into the FormatData_r of `spec`, the buffer on its first record,
// its record counters. Widens `first`/`last` to its first and last dates;
// table 1 also sets BeginDate_l and EndDate_l (true when `first`/`last`
// came in blank).
void OpenDataTable(RunSpec& spec, RunTables& tables, int t, const std::string& name, DateRec& first,
                   DateRec& last);
// OpenDataTable in two halves, so that the tables' dates are scanned side
// by side: the table opened, its types and first and last dates read, and
// the scan of its dates begun (tableorder::StartScan); then, the scan
// finished, a table out of date order read into memory and the buffer put
// on the first record. The table must not be used between the two.
tableorder::Scan BeginDataTable(RunSpec& spec, RunTables& tables, int t, const std::string& name,
                                DateRec& first, DateRec& last);
void FinishDataTable(const RunSpec& spec, RunTables& tables, int t, tableorder::Scan scan,
                     DateRec& first, DateRec& last);
// Opens table `name` as the overflow table of `tables`, locked for writing.
void OpenOverflow(RunTables& tables, const std::string& name);
// Opens table `name` as the holiday table of `tables` and reads its first
// holiday into their NextHoliday; a table out of date order is served from
// memory, named in its warning as `spec` names it.
void OpenHolidays(const RunSpec& spec, RunTables& tables, const std::string& name);

}  // namespace runfiles
