// The run state: what changes while the calendar is made, beside the run's
// specification (runspec.h): the open tables and their cursors, the
// overflow number, the grid of the page in work and the output files.
// Reset() sets every value back to its start value. The comment beside each value says who writes it.
#pragma once

#include <cstdint>

#include "kalvento/records.h"
#include "paradox/px.h"
#include "units/limits.h"
#include "units/outfile.h"

namespace runstate {

// Calendar text file, print file, direct destination: created by runfiles,
// written by writer, closed by runfiles (Calendar2_f by the driver).
extern OutFile Calendar_f, CalendarP_f, Calendar2_f;

// Sets every value above back to its start value (zero, empty, no file);
// closes nothing.
void Reset();

}  // namespace runstate
