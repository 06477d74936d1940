#include "kalvento/tableorder.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <system_error>
#include <vector>

#include "kalvento/endrun.h"
#include "kalvento/eng_vmt.h"
#include "units/interrupt.h"

namespace tableorder {

namespace {

using eng_vmt::PX;

// The date an item is sorted by; a blank date stands before every date,
// as the forward walk reads it.
DateRec Key(const DateRec& d) { return d.day == 0 ? DateRec{} : d; }
DateRec Key(const DatedEntry& e) { return Key(e.date); }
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

// `day` (an engine date) as YYYY-MM-DD.
std::string IsoDay(paradox::TDate day) {
  DateRec d;
  PX(paradox::PXDateDecode(day, d.month, d.day, d.year));
  return Iso(d);
}

// The first record of `t` dated before a dated record ahead of it (none:
// the table is in order). Blank dates, shown nowhere, are passed over. The
// table layer reads the dates straight from the table's blocks, decoding
// none, so that the check of a table in order costs little beside the run.
paradox::DateBreak FirstBreak(const Dated& t) {
  paradox::DateBreak found;
  eng_vmt::Within([&] { return eng_vmt::FieldPlace(t.table, t.date); },
                  [&] { PX(paradox::PXFieldOrdered(t.table, t.date, found)); });
  return found;
}

// Warns of the break `found`, naming the table by `place`, when there is
// one; true when the table is out of order.
bool OutOfOrder(const paradox::DateBreak& found, const std::string& place) {
  if (found.record == 0) return false;
  endrun::Warn(place + ": record " + std::to_string(found.record) + ", dated " +
               IsoDay(found.date) + ", is before record " + std::to_string(found.before) +
               ", dated " + IsoDay(found.beforeDate) + ": the table is read in date order");
  return true;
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

Scan StartScan(const Dated& table) {
  const auto scan = [table] {
    Scanned scanned;
    try {
      scanned.found = FirstBreak(table);
    } catch (...) {
      scanned.failure = eng_vmt::Carry();
    }
    return scanned;
  };
  try {
    return std::async(std::launch::async, [scan] {
      interrupt::LeaveSignals();
      return scan();
    });
  } catch (const std::system_error&) {
    return std::async(std::launch::deferred, scan);  // no more threads: scanned when asked
  }
}

void CheckData(InDateOrder<DatedEntry>& sorted, const Dated& table, Scan scan,
               const ReadDate& read, const std::function<std::string()>& entry,
               const std::string& place, DateRec& first, DateRec& last) {
  sorted = {};
  const Scanned scanned = scan.get();
  if (scanned.failure.failure) eng_vmt::Raise(scanned.failure);
  if (!OutOfOrder(scanned.found, place)) return;
  sorted.items = ReadSorted<DatedEntry>(table.table, [&] {
    DateRec d = read();
    return DatedEntry{d, entry()};
  });
  sorted.on = true;
  for (const DatedEntry& e : sorted.items) {
    if (e.date.day == 0) continue;
    if (first.day == 0 || daterec::DateAfter(e.date, first)) first = e.date;
    if (last.day == 0 || daterec::DateAfter(last, e.date)) last = e.date;
  }
}

bool NextEntry(InDateOrder<DatedEntry>& sorted, const DateRec& date, std::string& text) {
  // Entries of days before `date` are passed over, as the forward walk does.
  while (sorted.next < sorted.items.size() &&
         daterec::DateAfter(Key(sorted.items[sorted.next]), date))
    ++sorted.next;
  if (sorted.next == sorted.items.size() || !daterec::DateEqual(sorted.items[sorted.next].date, date))
    return false;
  text = sorted.items[sorted.next++].text;
  return true;
}

bool CheckHolidays(InDateOrder<HolidayR>& sorted, const Dated& table,
                   const std::function<void(HolidayR&)>& read, const std::string& place,
                   HolidayR& first) {
  sorted = {};
  if (!OutOfOrder(FirstBreak(table), place)) return false;
  sorted.items = ReadSorted<HolidayR>(table.table, [&] {
    HolidayR h;
    read(h);
    return h;
  });
  sorted.on = true;
  first = sorted.items.front();
  sorted.next = 1;
  return true;
}

void NextHoliday(InDateOrder<HolidayR>& sorted, const DateRec& date, HolidayR& holiday) {
  // As the forward scan: the held holiday stays while it is on or after
  // `date`; else the next one on or after it, none (day 0) at the end.
  if (holiday.Date.day != 0 && daterec::DateEqualAfter(date, holiday.Date)) return;
  while (sorted.next < sorted.items.size()) {
    holiday = sorted.items[sorted.next++];
    if (holiday.Date.day != 0 && daterec::DateEqualAfter(date, holiday.Date)) return;
  }
  holiday.Date.day = 0;
}

}  // namespace tableorder
