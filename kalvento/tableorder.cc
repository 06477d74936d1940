#include "kalvento/tableorder.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "kalvento/endrun.h"
#include "kalvento/eng_vmt.h"
#include "units/limits.h"

namespace tableorder {

namespace {

using eng_vmt::PX;

// An entry of a table served from memory.
struct Entry {
  DateRec date;
  std::string text;
};

// A table served from memory and how far the run has used it.
template <typename Item>
struct SortedTable {
  bool on = false;
  std::vector<Item> items;
  size_t next = 0;
};

// The tables out of order of the run in progress, set when each is opened.
SortedTable<Entry> Data[MaxTables + 1];
SortedTable<HolidayR> Holidays;

// The date an item is sorted by; a blank date stands before every date,
// as the forward walk reads it.
DateRec Key(const DateRec& d) { return d.day == 0 ? DateRec{} : d; }
DateRec Key(const Entry& e) { return Key(e.date); }
DateRec Key(const HolidayR& h) { return Key(h.Date); }

// `d` as YYYY-MM-DD.
std::string Iso(const DateRec& d) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

// Moves to record `n` (from 1) of `table` from the one before it and
// reads it; an engine failure is told at the record.
template <typename Read>
auto ReadRecord(paradox::TableHandle table, int32_t n, const Read& read) {
  return eng_vmt::Within([&] { return eng_vmt::RecordPlace(n); }, [&] {
    PX(n == 1 ? paradox::PXRecFirst(table) : paradox::PXRecNext(table));
    return read();
  });
}

// Reads every date of `table` from the first record on and stops at the
// first record dated before a dated record ahead of it; warns of it,
// naming the table by `place`. True when the table is out of order.
// Blank dates, shown nowhere, are passed over.
bool OutOfOrder(paradox::TableHandle table, const ReadDate& read, const std::string& place) {
  int32_t records = 0;
  PX(paradox::PXTblNRecs(table, records));
  DateRec before;
  int32_t beforeNo = 0;
  for (int32_t n = 1; n <= records; ++n) {
    DateRec d = ReadRecord(table, n, read);
    if (d.day == 0) continue;
    if (beforeNo != 0 && daterec::DateAfter(d, before)) {
      endrun::Warn(place + ": record " + std::to_string(n) + ", dated " + Iso(d) +
                   ", is before record " + std::to_string(beforeNo) + ", dated " + Iso(before) +
                   ": the table is read in date order");
      return true;
    }
    before = d;
    beforeNo = n;
  }
  return false;
}

// Reads every record of `table` once more through `make`, and sorts what
// it makes by date, records of one date in table order.
template <typename Item, typename Make>
std::vector<Item> ReadSorted(paradox::TableHandle table, const Make& make) {
  int32_t records = 0;
  PX(paradox::PXTblNRecs(table, records));
  std::vector<Item> items;
  items.reserve(static_cast<size_t>(records));
  for (int32_t n = 1; n <= records; ++n) items.push_back(ReadRecord(table, n, make));
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    return daterec::DateAfter(Key(a), Key(b));
  });
  return items;
}

}  // namespace

void CheckData(int t, paradox::TableHandle table, const ReadDate& read,
               const std::function<std::string()>& entry, const std::string& place,
               DateRec& first, DateRec& last) {
  SortedTable<Entry>& sorted = Data[t];
  sorted = {};
  if (!OutOfOrder(table, read, place)) return;
  sorted.items = ReadSorted<Entry>(table, [&] {
    DateRec d = read();
    return Entry{d, entry()};
  });
  sorted.on = true;
  for (const Entry& e : sorted.items) {
    if (e.date.day == 0) continue;
    if (first.day == 0 || daterec::DateAfter(e.date, first)) first = e.date;
    if (last.day == 0 || daterec::DateAfter(last, e.date)) last = e.date;
  }
}

bool Sorted(int t) { return Data[t].on; }

bool NextEntry(int t, const DateRec& date, std::string& text) {
  SortedTable<Entry>& sorted = Data[t];
  // Entries of days before `date` are passed over, as the forward walk does.
  while (sorted.next < sorted.items.size() &&
         daterec::DateAfter(Key(sorted.items[sorted.next]), date))
    ++sorted.next;
  if (sorted.next == sorted.items.size() || !daterec::DateEqual(sorted.items[sorted.next].date, date))
    return false;
  text = sorted.items[sorted.next++].text;
  return true;
}

bool CheckHolidays(paradox::TableHandle table, const std::function<void(HolidayR&)>& read,
                   const std::string& place, HolidayR& first) {
  Holidays = {};
  auto date = [&] {
    HolidayR h;
    read(h);
    return h.Date;
  };
  if (!OutOfOrder(table, date, place)) return false;
  Holidays.items = ReadSorted<HolidayR>(table, [&] {
    HolidayR h;
    read(h);
    return h;
  });
  Holidays.on = true;
  first = Holidays.items.front();
  Holidays.next = 1;
  return true;
}

bool HolidaysSorted() { return Holidays.on; }

void NextHoliday(const DateRec& date, HolidayR& holiday) {
  // As the forward scan: the held holiday stays while it is on or after
  // `date`; else the next one on or after it, none (day 0) at the end.
  if (holiday.Date.day != 0 && daterec::DateEqualAfter(date, holiday.Date)) return;
  while (Holidays.next < Holidays.items.size()) {
    holiday = Holidays.items[Holidays.next++];
    if (holiday.Date.day != 0 && daterec::DateEqualAfter(date, holiday.Date)) return;
  }
  holiday.Date.day = 0;
}

}  // namespace tableorder
