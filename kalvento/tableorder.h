// Data and holiday tables whose records are not in ascending date order.
//
// A table is scanned for its order when it is opened. A table in order is
// left to the forward walk of the run (retrieve, language), as if it had
// not been scanned. A table out of order is named on standard error (a
// warning; the run goes on), read once more, and served from memory in
// date order, records of one date in table order, so that every record
// shows on its date.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <string>

#include "kalvento/eng_vmt.h"
#include "kalvento/records.h"
#include "paradox/px.h"

namespace tableorder {

// A table to scan: its buffer and the field of its dates.
struct Dated {
  paradox::TableHandle table = 0;
  paradox::RecordHandle record = 0;
  paradox::FieldHandle date = 0;
};

// Reads the record at the table's cursor into its buffer and gives its
// date (a blank date as day 0).
using ReadDate = std::function<DateRec()>;

// What the scan of a table's dates found: the first record dated before a
// dated record ahead of it (none: in order), or the failure met.
struct Scanned {
  paradox::DateBreak found;
  eng_vmt::Carried failure;
};
// The scan of a data table's dates, on a thread of its own, so that the
// tables of a run are scanned side by side: StartScan begins it, CheckData
// waits for it. The table must not be used otherwise meanwhile.
using Scan = std::future<Scanned>;
Scan StartScan(const Dated& table);

// Finishes `scan` of data table `table` into `sorted`: raises the failure
// the scan met; when the table is out of order, warns naming it by `place`
// and keeps its entries in date order, each made by `entry` from the
// record in the buffer (`read` having read it), and widens `first` and
// `last` to its earliest and latest dates. The cursor is left anywhere.
void CheckData(InDateOrder<DatedEntry>& sorted, const Dated& table, Scan scan,
               const ReadDate& read, const std::function<std::string()>& entry,
               const std::string& place, DateRec& first, DateRec& last);
// As retrieve::RetrieveData, for a data table served from memory
// (`sorted.on`): the next entry dated `date` into `text`; false when there
// is none left.
bool NextEntry(InDateOrder<DatedEntry>& sorted, const DateRec& date, std::string& text);

// Scans the holiday table `table` into `sorted`, whose records `read`
// reads (date and name into its argument); when it is out of order, warns
// naming it by `place`, keeps its holidays in date order and puts the
// earliest in `first`. True when it is served from memory; else the cursor
// is left anywhere and `first` untouched.
bool CheckHolidays(InDateOrder<HolidayR>& sorted, const Dated& table,
                   const std::function<void(HolidayR&)>& read, const std::string& place,
                   HolidayR& first);
// As language::GetNextHoliday, for a holiday table served from memory
// (`sorted.on`).
void NextHoliday(InDateOrder<HolidayR>& sorted, const DateRec& date, HolidayR& holiday);

}  // namespace tableorder
