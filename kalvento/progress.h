// The progress screen shown while a calendar is generated.
#pragma once

#include <string>

#include "kalvento/dates.h"
#include "kalvento/runspec.h"

namespace progress {

// Draws the whole progress screen ("Color" layout or monochrome, by the
// monitor of `spec`'s command line) with the run's date range in the
// language of `spec`, and hides the cursor.
void StatusDisplay(const RunSpec& spec, DateRec first, DateRec last);
// Rewrites the processing line with `date`. Only after StatusDisplay.
void DisplayDate(const RunSpec& spec, DateRec date);

}  // namespace progress
