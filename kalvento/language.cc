#include "kalvento/language.h"

#include "kalvento/eng_vmt.h"
#include "kalvento/runtables.h"
#include "kalvento/tableorder.h"
#include "units/format.h"

namespace language {

namespace {

using eng_vmt::PX;

constexpr int LanguageRecords = 33;

// Stores the text of language record `n` (1..33) where it belongs.
void Store(int n, const std::string& text, RunSpec& spec) {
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
  auto place = [&] { return eng_vmt::FieldPlace(column) + " (named by \"Language\")"; };
  eng_vmt::Within(place, [&] { PX(paradox::PXFldHandle(table, column, field)); });
  for (int n = 1; n <= LanguageRecords; ++n) {
    std::string text;
    // A table of fewer records fails at the move to the record it lacks.
    eng_vmt::Within([&] { return eng_vmt::RecordPlace(n); }, [&] {
      if (n > 1) PX(paradox::PXRecNext(table));
      PX(paradox::PXRecGet(table, record));
      eng_vmt::Within(place, [&] { PX(paradox::PXGetAlpha(record, field, text)); });
    });
    Store(n, text, spec);
  }
}

void ReadHoliday(const RunTables& tables, HolidayR& holiday) {
  PX(paradox::PXRecGet(tables.HolidayTbl, tables.HolidayRec));
  eng_vmt::GetDate("Date", 0, tables.HolidayTbl, tables.HolidayRec, holiday.Date);
  eng_vmt::Within([&] { return eng_vmt::FieldPlace(tables.HolidayTbl, 2); },
                  [&] { PX(paradox::PXGetAlpha(tables.HolidayRec, 2, holiday.Name)); });
}

void GetNextHoliday(const RunSpec& spec, const DateRec& date, RunTables& tables) {
  HolidayR& holiday = tables.NextHoliday;
  if (holiday.Date.day != 0 && daterec::DateEqualAfter(date, holiday.Date)) return;
  if (tables.SortedHolidays.on) return tableorder::NextHoliday(tables.SortedHolidays, date, holiday);
  eng_vmt::Within([&] { return runtables::HolidayPlace(runtables::FromSpec(spec)); }, [&] {
    while (true) {
      if (paradox::PXRecNext(tables.HolidayTbl) == paradox::PXERR_ENDOFTABLE) {
        holiday.Date.day = 0;
        return;
      }
      ReadHoliday(tables, holiday);
      if (holiday.Date.day != 0 && daterec::DateEqualAfter(date, holiday.Date)) return;
    }
  });
}

}  // namespace language
