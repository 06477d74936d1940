// The language table (day and month names, date order, range word) and the
// forward scan of the holiday table.
#pragma once

#include <string>

#include "kalvento/dates.h"
#include "kalvento/records.h"
#include "kalvento/runspec.h"
#include "paradox/px.h"

namespace language {

// Reads records 1..33 of the open language table from column `column`
// into the DOW, MOY_r, MON_r, DateOrder_a and To_a of `spec`.
void ReadLanguage(paradox::TableHandle table, const std::string& column, RunSpec& spec);
// Reads the current record of the holiday table of `tables` into its
// NextHoliday.
void ReadHoliday(RunTables& tables);
// Advances the holiday scan of `tables` to the first holiday on or after
// `date`, into its NextHoliday.
void GetNextHoliday(const DateRec& date, RunTables& tables);

}  // namespace language
