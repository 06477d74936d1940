// The targets made from the run's walk of its pages rather than from a
// finished text file: "ICS:path", the iCalendar file (ics.h), and
// "HTML:path", the HTML page (html.h). Each writes its bytes as the pages
// come into a delivery::OutputFile, checked before any page is made; a
// calendar run writes it beside (iCalendar) or in place of (HTML) its
// print, a print makes it from the tables alone.
#pragma once

#include <string>
#include <vector>

#include "base/failure.h"
#include "delivery/delivery.h"
#include "kalvento/runspec.h"
#include "kalvento/walk.h"
#include "pdf/pdf.h"

namespace exportfile {

// True for the targets this module writes (Ics and Html).
bool Writes(const delivery::Target& target);

// The writer of a calendar run's pages to the file `target` names, which
// is checked and opened now, before any page (one of `runFiles` refused):
// the bytes go out as the pages come and the file is put in place after
// the last, an HTML page on the sheet of `setup`. A file refused or not
// written ends the run with its failure, leaving the old file.
walk::Writer RunWriter(const delivery::Target& target, const std::vector<std::string>& runFiles,
                       const pdf::PageSetup& setup);

// Makes the file `target` names from the tables of `command`'s run alone
// (no calendar file is touched), as RunWriter writes it. Code 0, or the
// failure of the file (refused before the tables are read, or not
// written: the old file stays). An engine failure ends the run.
failure::Status Print(const Command& command, const delivery::Target& target,
                      const std::vector<std::string>& runFiles, const pdf::PageSetup& setup);

}  // namespace exportfile
