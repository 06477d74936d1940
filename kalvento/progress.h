// The progress screen shown while a calendar is generated.
#pragma once

#include <string>

#include "kalvento/dates.h"

namespace progress {

// Draws the whole progress screen ("Color" layout or monochrome) with the
// run's date range, and hides the cursor.
void StatusDisplay(const std::string& monitor, DateRec first, DateRec last);
// Rewrites the processing line with `date`. Only after StatusDisplay.
void DisplayDate(DateRec date);

}  // namespace progress
