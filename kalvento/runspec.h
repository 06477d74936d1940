// The run as values: the command line, and the specification table of a
// calendar run read into one record. The driver owns them and hands them down by
// const reference; the set-up that reads the specification table, the language and
// data tables fills a RunSpec, nothing changes it afterwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "kalvento/records.h"
#include "units/format.h"
#include "units/limits.h"

// The command line of the calling application.
struct Command {
  std::string CallType_a;   // its first character: C, D, V or P
  std::string PrivDir_a;    // prefix of every file and table name; empty for "NONE"
  std::string Monitor_a;    // "Color" for the colour screens
  std::string SortOrder_a;  // the engine's sort order, for an engine started to print
};

// The set-up of a calendar run: the run-wide fields of the
// specification table's first record, the per-table fields of each
// record, what the language table says, and what opening the data tables
// adds (their field types, whether the range came from them).
struct RunSpec {
  Command command;

  // Specification table, run-wide fields.
  std::string Title_a;
  format::Align DateAlign_r = format::Align::Left;
  bool WithMonth_l = false;
  bool Display_l = false;  // "Msg": the progress screen is shown
  bool BlankLine_l = false;
  bool Holiday_l = false;
  BorderLine Border_r = BorderLine::Double;
  // The destination; none when "Dest" is not exactly one of its three
  // letters, which the opening of the run files refuses.
  std::optional<Destination> Dest_r;
  // The printer's control strings ("Printer", "Font").
  std::string BoldOn_a, BoldOff_a, WeekBold_a, ExpandOn_a, ExpandOff_a;
  int16_t FirstDOW_i = 0;
  int16_t DaysPerWeek_i = 0;
  // The page margins as the table gives them; the page loop carries the top
  // margin that centring raises (geometry::Page).
  int16_t TopMargin = 0, BotMargin = 0, LeftMargin = 0, RightMargin = 0;
  int16_t PageChars_i = 0, TitleChars_i = 0, PageLines_i = 0;
  int16_t WeeksPerPage_i = 0, ColsPerDay_i = 0;

  // Read from the specification table for the opening of the run files.
  bool Net_l = false;      // "Net" is "z": private language and holiday tables
  std::string Language_a;  // language column
  std::string SDir_a;      // system directory prefix
  std::string Input_a;     // input table base name
  std::string Overflow_a;  // overflow table name
  std::string Setup_a;     // raw printer set-up text
  // The address of a port or file destination as the table gives it:
  // "OutputFile" when "Dest" begins with "F", "Port" when it begins with
  // "P", else empty (delivery::Parse reads it).
  std::string Address_a;
  std::string Field2_a[MaxTables + 1];
  std::string Field3_a[MaxTables + 1];

  // Range and data tables.
  bool BeginDate_l = false, EndDate_l = false;  // the range's end came from the data
  int32_t DataTables_i = 0;
  FormatAry FormatData_r;
  // Indent of each data table's entries as the table gives it; the page
  // loop carries the indents that a page's boxes leave (pageloop.h).
  IndentAry Indent_a;

  // Language table.
  DowArray DOW;
  MoyArray MOY_r, MON_r;
  std::string DateOrder_a;
  std::string To_a;
};
