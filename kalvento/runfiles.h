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

}  // namespace runfiles
