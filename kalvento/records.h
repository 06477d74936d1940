// The records that the run's set-up and its state are made of, below
// the modules that fill and read them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "paradox/px.h"
#include "units/daterec.h"
#include "units/format.h"
#include "units/limits.h"
#include "units/outfile.h"

// One box of the page grid.
struct CellRec {
  DateRec Date;
  bool Active = false;  // in the run's range on a shown weekday: gets data
  bool Shade = false;   // drawn shaded
};

// Cells 1..56 ([0] unused), row-major, 7 per week row.
using CellAry = CellRec[MaxCells + 1];

using String15 = std::string;     // at most 15 characters
using DowArray = String15[8];     // weekday names, [1] = Sunday
using MoyArray = String15[13];    // month names, [1] = January

// Where the calendar goes: the screen (the browser), a printer port or an
// output file, line by line as it is made.
enum class Destination { Screen, Port, File };

// The lines the boxes of a page are drawn with.
enum class BorderLine { Single, Double };

// The overflow table of a run and the running number of its last record:
// where the entries go that find no room in their box.
struct OverflowSink {
  paradox::TableHandle table = 0;
  paradox::RecordHandle record = 0;
  int16_t number = 0;
};

// A holiday; Date.day 0 means none is held.
struct HolidayR {
  DateRec Date;
  std::string Name;
};

// An entry of a data table, with the date of its record.
struct DatedEntry {
  DateRec date;
  std::string text;
};

// A table out of date order, served from memory in date order
// (tableorder.h): `on` when it is, its items sorted and the next one the
// run has not used.
template <typename Item>
struct InDateOrder {
  bool on = false;
  std::vector<Item> items;
  size_t next = 0;
};

// The calendar files of a run, written line by line as its pages are made:
// the calendar text file, the print file and the direct destination (a port
// or an output file; not open for the screen, a PDF or a CUPS queue).
struct CalendarFiles {
  OutFile Calendar_f, CalendarP_f, Calendar2_f;
};

// The tables of a calendar run with their cursors, and its calendar files,
// open from the opening of the run files to their closing: the value the
// driver owns and hands to the page loop.
struct RunTables {
  // Data tables, indexed from 1 ([0] unused): the table, its record buffer,
  // the number of the record in the buffer (1 = first; past the last when
  // used up) and the number of records.
  paradox::TableHandle DataTbl[MaxTables + 1] = {};
  paradox::RecordHandle DataRec[MaxTables + 1] = {};
  int32_t CurrDataRec_i[MaxTables + 1] = {};
  int32_t TotalDataRecs_i[MaxTables + 1] = {};
  // The overflow table and the number of its last record.
  OverflowSink Overflow_r;
  // The holiday table and the holiday the forward scan holds.
  paradox::TableHandle HolidayTbl = 0;
  paradox::RecordHandle HolidayRec = 0;
  HolidayR NextHoliday;
  // The data tables ([0] unused) and the holiday table when out of date
  // order: what the run reads instead of the table.
  InDateOrder<DatedEntry> SortedData[MaxTables + 1];
  InDateOrder<HolidayR> SortedHolidays;
  // The calendar files, the writer's (writer.h).
  CalendarFiles files;
};

// The display format of one data field.
struct FormatRec {
  std::string FieldType_a;  // Paradox type text of the field; empty: not shown
  int16_t width_i = 0;      // display width of a formatted number
  int16_t digits_i = 0;     // expected integer digits
  int16_t decimals_i = 0;   // digits after the decimal separator
  bool Commas_l = false;    // group integer digits in threes
  bool USFormat_l = false;  // "." decimal and "," group; else the reverse
  std::string Negative_a;   // "N", "P", "A" or anything (no sign)
  std::string Lead_a;       // text before the value; "0" means none
  std::string Trail_a;      // text after the value
  format::Align Align_r = format::Align::Left;  // alignment of the text in width_i
  bool AsIs_l = false;      // "AlignNum" exactly "Left": the text stands unpadded and uncut
};

// Formats of 5 tables by 3 fields, indexed from 1 ([0] unused).
using FormatAry = FormatRec[MaxTables + 1][MaxFields + 1];

// The indent blanks of each data table's continuation lines, indexed from
// 1 ([0] unused).
using IndentAry = std::array<std::string, MaxTables + 1>;
