// Opening the run's files and tables once the specification table is read.
#pragma once

#include "kalvento/dates.h"

namespace runfiles {

// Creates the calendar files and the direct destination, writes the printer
// set-up, reads the language table, opens the data tables and widens
// `first`/`last` to their dates, shows the progress screen and opens the
// overflow and holiday tables.
void OpenRunFiles(DateRec& first, DateRec& last);
// Closes the data, overflow and holiday tables and the calendar files.
void CloseRunFiles();
// Writes out the buffered lines of the open calendar files and direct
// destination as far as the disk allows (the failure path).
void FlushRunFiles();

}  // namespace runfiles
