// The calendar run: from the specification table to the closed files.
#pragma once

#include <string>
#include <vector>

#include "kalvento/runspec.h"
#include "kalvento/walk.h"

namespace driver {

// Runs one calendar of the private directory of `command`; `runArgument`
// "4" keeps a screen calendar from being shown. Each page goes to the
// calendar files, then to each of `writers` and last to the iCalendar file
// or HTML page of an "ICS:" or "HTML:" destination (exportfile), which see
// the pages as the text calendar has them (pageloop::CalendarPages). A
// failure, or a signal, that ends the run first writes out its appended
// records and puts the lines the calendar files hold in place
// (runfiles::FlushRunFiles), then goes on to the end of the run
// (endrun::ExitRoutine).
void Calendar(const Command& command, const std::string& runArgument,
              const std::vector<walk::Writer>& writers = {});

}  // namespace driver
