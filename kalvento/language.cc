/*
 * Fills the run's language texts from a table whose meaning lies in record order, and walks the
 * holiday table beside the calendar's dates. The walk keeps one holiday in NextHoliday and never
 * goes back, so dates must be asked for in rising order. A day of 0 there means that none is held.
 */
#include "kalvento/language.h"

#include "units/eng_vmt.h"
#include "units/format.h"

namespace language {

namespace {

using eng_vmt::PX;

constexpr int LanguageRecords = 33;

// Stores the text of language record `n` (1..33) where it belongs.
void Store(int n, const std::string& text, RunSpec& spec) {
  // Each range is shifted to an index from 1: record 8 goes to MOY_r[1], record 20 to MON_r[1].
  if (n <= 7) {
    spec.DOW[n] = format::Chop(text, 15);
  } else if (n <= 19) {
    spec.MOY_r[n - 7] = format::Chop(text, 15);
  } else if (n <= 31) {
    spec.MON_r[n - 19] = format::Chop(text, 15);
  } else if (n == 32) {
    spec.DateOrder_a = text;
  } else {
    spec.To_a = format::Cut255(" " + text + " ");
  }
}

}  // namespace

void ReadLanguage(paradox::TableHandle table, const std::string& column, RunSpec& spec) {
  paradox::RecordHandle record = 0;
  paradox::FieldHandle field = 0;
  PX(paradox::PXRecFirst(table));
  PX(paradox::PXRecBufOpen(table, record));
  PX(paradox::PXFldHandle(table, column, field));
  for (int n = 1; n <= LanguageRecords; ++n) {
    std::string text;
    PX(paradox::PXRecGet(table, record));
    PX(paradox::PXGetAlpha(record, field, text));
    Store(n, text, spec);
    // No step after record 33, so a table of exactly 33 records does not fail at its end.
    if (n < LanguageRecords) PX(paradox::PXRecNext(table));
  }
}

void ReadHoliday(RunTables& tables) {
  HolidayR& holiday = tables.NextHoliday;
  PX(paradox::PXRecGet(tables.HolidayTbl, tables.HolidayRec));
  eng_vmt::GetDate("Date", 0, tables.HolidayTbl, tables.HolidayRec, holiday.Date);
  PX(paradox::PXGetAlpha(tables.HolidayRec, 2, holiday.Name));
}

void GetNextHoliday(const DateRec& date, RunTables& tables) {
  HolidayR& holiday = tables.NextHoliday;
  if (holiday.Date.day != 0 && eng_vmt::DateEqualAfter(date, holiday.Date)) return;
  while (true) {
    if (paradox::PXRecNext(tables.HolidayTbl) == paradox::PXERR_ENDOFTABLE) {
      holiday.Date.day = 0;
      return;
    }
    ReadHoliday(tables);
    // A record with a blank date is passed over.
    if (holiday.Date.day != 0 && eng_vmt::DateEqualAfter(date, holiday.Date)) return;
  }
}

}  // namespace language
