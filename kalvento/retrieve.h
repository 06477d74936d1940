// Reading the entries of one day from a data table: the table is walked
// forward once per run, in step with the days drawn in ascending order.
#pragma once

#include <cstdint>
#include <string>

#include "kalvento/dates.h"
#include "kalvento/runspec.h"
#include "paradox/px.h"

namespace retrieve {

// Reads the next entry of data table `t` (1..DataTables_i) of `tables`
// dated `date` into `text`, formatted by the FormatData_r of `spec`, and
// returns true; false when the table holds no
// further entry for that date. Records dated before `date` (or with a blank date) are passed over
// for good. Days must be asked for in ascending order.
bool RetrieveData(const RunSpec& spec, RunTables& tables, DateRec date, int16_t t,
                  std::string& text);
// Appends the display text of column `f` (1..3) of the record held in
// `record` of table `t` to `text` by its format in `spec`, joined by the
// column's lead rule.
void RetrieveField(const RunSpec& spec, std::string& text, paradox::RecordHandle& record, int16_t t,
                   int f);

}  // namespace retrieve
