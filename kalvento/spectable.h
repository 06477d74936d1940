// Reading the specification table into the run's set-up (RunSpec).
#pragma once

#include <optional>

#include "kalvento/dates.h"
#include "kalvento/pagekind.h"
#include "kalvento/runspec.h"

namespace spectable {

// Code of the engine failure for a specification table of more than five
// records ("Argument is out of range").
constexpr int TooManyTables = 31;

// Reads the specification table of the private directory of `command`:
// returns the run's set-up (with `command`), the calendar kind (none
// when no kind field holds the check mark) and the "BeginDate" and
// "EndDate" fields, and closes the table.
RunSpec ReadSpecTable(const Command& command, std::optional<PageKind>& kind, DateRec& first,
                      DateRec& last);

}  // namespace spectable
