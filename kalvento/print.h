// Printing a finished calendar: the browse-and-print loop and the copy of
// the print file to the printer port named in the specification table.
#pragma once

#include "base/failure.h"
#include "kalvento/runspec.h"

namespace print {

// Shows the calendar file of the private directory of `command` in the
// browser (on its monitor) until the user leaves; each print
// request prints and opens the browser again with the outcome. Starts the
// engine before the first print when `engineNotStarted`, never stops it.
void BrowsePrint(const Command& command, bool engineNotStarted);
// Copies the print file of the private directory of `command` whole, line
// by line, to the port named in its specification table, read anew on each
// call; a "PDF:" or "CUPS:" port gets a PDF of it or a job on the queue
// instead, paged by the table's page length and width; an "ICS:" or
// "HTML:" port gets the iCalendar file or the HTML page of the run the
// tables describe, made from the tables without the calendar files. With
// `reportErrors` a port that cannot be opened or written ends the copy and
// returns its failure (code and message); otherwise every failure ends the
// run. Code 0 on success. A print file that cannot be opened as a regular
// file ends the run before the port is touched.
failure::Status PrintFile(const Command& command, bool reportErrors);

}  // namespace print
