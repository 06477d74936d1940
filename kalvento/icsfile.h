// The iCalendar file that a "Port" or "OutputFile" value "ICS:path" names:
// checked before any page is made, then filled by the iCalendar writer as
// the pages come. A regular file is made whole under a temporary name
// beside it and renamed over it at the end (its mode and owner kept, its
// links followed), so that a run that fails leaves the old file; a
// character device or FIFO is written where it is.
#pragma once

#include <string>
#include <vector>

#include "base/failure.h"
#include "delivery/delivery.h"
#include "kalvento/walk.h"
#include "units/outfile.h"
#include "units/wholefile.h"

namespace icsfile {

// An iCalendar file being written.
struct File {
  std::string name;       // as the value names it, for messages
  bool inPlace = false;   // a device or FIFO
  wholefile::File whole;  // a regular file
  OutFile device;         // a device or FIFO
  int err = 0;            // errno of the first failed write to a device
};

// Checks the file of `target` (one of `runFiles` refused, as for a PDF;
// delivery::CheckFile) and opens it into a fresh `f`: the temporary of a
// regular file, or the device or FIFO as a port opens it. Code 0, or the
// failure code and its cause.
failure::Status Open(const delivery::Target& target, const std::vector<std::string>& runFiles,
                     File& f);
// The writer of the run's pages into `f` (ics::Writer), its events stamped
// with SOURCE_DATE_EPOCH, else the time now; `f` outlives it.
walk::Writer Writer(File& f);
// Ends the file: a regular file renamed over its target, a device flushed
// and closed. Code 0, or the failure of a write or of the rename, naming
// the file and why; the temporary goes then.
failure::Status Close(File& f);

}  // namespace icsfile
