// The HTML target, "HTML:path": the page of the run's walk (html.h)
// written whole to its file, for a calendar run in place of its print and
// for a print from the tables alone.
#pragma once

#include <string>
#include <vector>

#include "base/failure.h"
#include "delivery/delivery.h"
#include "kalvento/runspec.h"
#include "kalvento/walk.h"
#include "pdf/pdf.h"

namespace htmlfile {

// The writer of a calendar run's page to the file `target` names, which is
// checked and its temporary made now, before any page: the page is
// written as the pages come and put in place whole after the last, on the
// sheet of `setup`. A file refused or not written ends the run with its
// failure, leaving the old file.
walk::Writer RunWriter(const delivery::Target& target, const std::vector<std::string>& runFiles,
                       const pdf::PageSetup& setup);

// Makes the page from the tables of `command`'s run alone (no calendar
// file is touched) and
// writes it whole to the file `target` names, on the sheet of `setup`.
// Code 0, or the failure of the file (refused before the tables are read,
// or not written: the old file stays). An engine failure ends the run.
failure::Status Print(const Command& command, const delivery::Target& target,
                      const std::vector<std::string>& runFiles, const pdf::PageSetup& setup);

}  // namespace htmlfile
