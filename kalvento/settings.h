// The run settings: process-wide values set from the command line, the
// specification table, the language table and the data tables, and read by
// every later step; only the day boxes change them, dropping indents that
// leave no room. What else
// changes while the calendar is made (open tables, cursors, the page grid,
// the output files) is in runstate.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "delivery/delivery.h"
#include "kalvento/records.h"
#include "units/format.h"
#include "units/limits.h"

namespace settings {

// Command line.
extern std::string CallType_a;
extern std::string PrivDir_a;
extern std::string Monitor_a;
extern std::string SortOrder_a;  // parameter 4, for an engine started to print

// Specification table, run-wide fields.
extern std::string Title_a;
extern format::Align DateAlign_r;
extern bool WithMonth_l;
extern bool Display_l;
extern bool BlankLine_l;
extern bool Holiday_l;
extern BorderLine Border_r;
// The destination; none when "Dest" is not exactly one of its three
// letters, which the opening of the run files refuses.
extern std::optional<Destination> Dest_r;
extern std::string BoldOn_a, BoldOff_a, WeekBold_a, ExpandOn_a, ExpandOff_a;
extern int16_t FirstDOW_i;
extern int16_t DaysPerWeek_i;
// The page margins as the table gives them; the page loop carries the top
// margin that centring raises (geometry::Page).
extern int16_t TopMargin, BotMargin, LeftMargin, RightMargin;
extern int16_t PageChars_i, TitleChars_i, PageLines_i;
extern int16_t WeeksPerPage_i, ColsPerDay_i;

// Values read from the specification table that only the opening of the
// run files uses.
extern bool Net_l;             // "Net" is "z": private language and holiday tables
extern std::string Language_a; // language column
extern std::string SDir_a;     // system directory prefix
extern std::string Input_a;    // input table base name
extern std::string Overflow_a; // overflow table name
extern std::string Setup_a;    // raw printer set-up text
// The address of a port or file destination: "OutputFile" when "Dest"
// begins with "F", "Port" when it begins with "P"; a path for a port
// names a device or a DOS printer.
extern delivery::Target Address_r;
extern std::string Field2_a[MaxTables + 1];
extern std::string Field3_a[MaxTables + 1];

// Range and data tables.
extern bool BeginDate_l, EndDate_l;
extern int32_t DataTables_i;
extern FormatAry FormatData_r;
// Indent of each data table's entries; the day boxes of a page clear one
// that leaves a box no room for text.
extern std::string Indent_a[MaxTables + 1];

// Language table.
extern DowArray DOW;
extern MoyArray MOY_r, MON_r;
extern std::string DateOrder_a;
extern std::string To_a;

// Sets every setting and the run state (runstate.h) back to its start value
// (zero, empty, false).
void Reset();

}  // namespace settings
