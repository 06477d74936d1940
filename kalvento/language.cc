#include "kalvento/language.h"

#include "kalvento/eng_vmt.h"
#include "kalvento/runstate.h"
#include "kalvento/runtables.h"
#include "kalvento/settings.h"
#include "kalvento/tableorder.h"
#include "units/format.h"

namespace language {

namespace {

using eng_vmt::PX;

constexpr int LanguageRecords = 33;

// Stores the text of language record `n` (1..33) where it belongs.
void Store(int n, const std::string& text) {
  using namespace settings;
  if (n <= 7) {
    DOW[n] = format::Chop(text, 15);
  } else if (n <= 19) {
    MOY_r[n - 7] = format::Chop(text, 15);
  } else if (n <= 31) {
    MON_r[n - 19] = format::Chop(text, 15);
  } else if (n == 32) {
    DateOrder_a = text;
  } else {
    To_a = format::Cut255(" " + text + " ");
  }
}

}  // namespace

void ReadLanguage(paradox::TableHandle table, const std::string& column) {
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
    Store(n, text);
  }
}

void ReadHoliday(HolidayR& holiday) {
  PX(paradox::PXRecGet(runstate::HolidayTbl, runstate::HolidayRec));
  eng_vmt::GetDate("Date", 0, runstate::HolidayTbl, runstate::HolidayRec, holiday.Date);
  eng_vmt::Within([] { return eng_vmt::FieldPlace(runstate::HolidayTbl, 2); },
                  [&] { PX(paradox::PXGetAlpha(runstate::HolidayRec, 2, holiday.Name)); });
}

void GetNextHoliday(const DateRec& date, HolidayR& holiday) {
  if (holiday.Date.day != 0 && daterec::DateEqualAfter(date, holiday.Date)) return;
  if (tableorder::HolidaysSorted()) return tableorder::NextHoliday(date, holiday);
  eng_vmt::Within([] { return runtables::HolidayPlace(runtables::FromSettings()); }, [&] {
    while (true) {
      if (paradox::PXRecNext(runstate::HolidayTbl) == paradox::PXERR_ENDOFTABLE) {
        holiday.Date.day = 0;
        return;
      }
      ReadHoliday(holiday);
      if (holiday.Date.day != 0 && daterec::DateEqualAfter(date, holiday.Date)) return;
    }
  });
}

}  // namespace language
