#include "kalvento/runfiles.h"

#include <string>
#include <vector>

#include "kalvento/language.h"
#include "kalvento/outfile.h"
#include "kalvento/print.h"
#include "kalvento/printer.h"
#include "kalvento/progress.h"
#include "kalvento/runstate.h"
#include "kalvento/settings.h"
#include "units/eng_vmt.h"

namespace runfiles {

namespace {

using eng_vmt::PX;
using namespace settings;

// Only the three destination letters name an output; anything else would
// create a file that never receives a line.
void CheckDestination() {
  eng_vmt::Require(Dest_a == "S" || Dest_a == "P" || Dest_a == "F");
}

std::string InputPrefix() { return PrivDir_a + Input_a; }

std::string LanguageTable() { return Net_l ? InputPrefix() + "1" : SDir_a + Language_t; }
std::string DataTable(int t) { return InputPrefix() + std::to_string(t + 2); }
std::string HolidayTable() { return Net_l ? InputPrefix() + "2" : SDir_a + Holidays_t; }

// The files a direct port must never be: those of a print, and every
// table the run reads or appends to.
std::vector<std::string> RunFiles() {
  std::vector<std::string> files = print::PrintRunFiles();
  std::vector<std::string> tables = {LanguageTable(), PrivDir_a + Overflow_a};
  for (int t = 1; t <= DataTables_i; ++t) tables.push_back(DataTable(t));
  if (Holiday_l) tables.push_back(HolidayTable());
  for (const std::string& table : tables)
    for (const std::string& f : paradox::TableFiles(table)) files.push_back(f);
  return files;
}

void CreateOutputs() {
  Calendar_f.Name = PrivDir_a + TextFile_a;
  CalendarP_f.Name = PrivDir_a + PrintFile_a;
  outfile::Create(Calendar_f);
  outfile::Create(CalendarP_f);
  if (Dest_a == "F") {
    Calendar2_f.Name = OutputFile_a;
    outfile::Create(Calendar2_f);
  } else if (Dest_a == "P") {
    int code = print::OpenPort(print::PortPath(Port_a), RunFiles(), Calendar2_f);
    if (code != 0) eng_vmt::Fail(code);
  }
  std::string setup = printer::SetupString(Setup_a);
  outfile::Write(CalendarP_f, setup, false);
  if (Dest_a == "P" && !setup.empty()) outfile::Write(Calendar2_f, setup, false);
}

void ReadLanguageTable() {
  paradox::TableHandle table = 0;
  PX(paradox::PXTblOpen(LanguageTable(), table, 0, false));
  language::ReadLanguage(table, Language_a);
  PX(paradox::PXTblClose(table));
}

// The date in field 1 of the record now in the buffer of table t.
DateRec RecordDate(int t) {
  DateRec d;
  PX(paradox::PXRecGet(DataTbl[t], DataRec[t]));
  eng_vmt::GetDate("", 1, DataTbl[t], DataRec[t], d);
  return d;
}

std::string FieldType(int t, paradox::FieldHandle field) {
  std::string type;
  PX(paradox::PXFldType(DataTbl[t], field, type));
  return type.substr(0, 4);
}

}  // namespace

void OpenRunFiles(DateRec& first, DateRec& last) {
  CheckDestination();
  CreateOutputs();
  ReadLanguageTable();
  for (int t = 1; t <= DataTables_i; ++t) {
    OpenDataTable(t, DataTable(t), first, last);
  }
  // Blank dates in the data never widen the range; a run left without a
  // first or last date has nothing to lay out.
  if (first.day == 0 || last.day == 0) PX(paradox::PXERR_INVALIDDATE);
  if (Display_l) progress::StatusDisplay(Monitor_a, first, last);
  OpenOverflow(PrivDir_a + Overflow_a);
  if (Holiday_l) OpenHolidays(HolidayTable());
}

void OpenDataTable(int t, const std::string& name, DateRec& first, DateRec& last) {
  eng_vmt::RequireIn(t, 1, MaxTables);
  PX(paradox::PXTblOpen(name, DataTbl[t], 0, false));
  PX(paradox::PXRecBufOpen(DataTbl[t], DataRec[t]));
  FormatData_r[t][1].FieldType_a = FieldType(t, 2);
  if (!Field2_a[t].empty()) FormatData_r[t][2].FieldType_a = FieldType(t, 3);
  if (!Field3_a[t].empty()) FormatData_r[t][3].FieldType_a = FieldType(t, 4);

  PX(paradox::PXRecFirst(DataTbl[t]));
  if (t == 1) BeginDate_l = first.day == 0;
  DateRec d = RecordDate(t);
  if (d.day != 0 && (first.day == 0 || eng_vmt::DateAfter(d, first))) first = d;

  PX(paradox::PXRecLast(DataTbl[t]));
  if (t == 1) EndDate_l = last.day == 0;
  d = RecordDate(t);
  if (d.day != 0 && (last.day == 0 || eng_vmt::DateAfter(last, d))) last = d;

  PX(paradox::PXRecFirst(DataTbl[t]));
  PX(paradox::PXRecGet(DataTbl[t], DataRec[t]));
  CurrDataRec_i[t] = 1;
  PX(paradox::PXTblNRecs(DataTbl[t], TotalDataRecs_i[t]));
}

void OpenOverflow(const std::string& name) {
  PX(paradox::PXTblOpen(name, OverFlowTbl, 0, false));
  PX(paradox::PXRecBufOpen(OverFlowTbl, OverFlowRec));
}

void OpenHolidays(const std::string& name) {
  PX(paradox::PXTblOpen(name, HolidayTbl, 0, false));
  PX(paradox::PXRecFirst(HolidayTbl));
  PX(paradox::PXRecBufOpen(HolidayTbl, HolidayRec));
  language::ReadHoliday(NextHoliday);
}

void FlushRunFiles() {
  outfile::FlushBuffered(Calendar_f);
  outfile::FlushBuffered(CalendarP_f);
  outfile::FlushBuffered(Calendar2_f);
}

void CloseRunFiles() {
  for (int t = 1; t <= DataTables_i; ++t) PX(paradox::PXTblClose(DataTbl[t]));
  PX(paradox::PXTblClose(OverFlowTbl));
  if (Holiday_l) PX(paradox::PXTblClose(HolidayTbl));
  outfile::Close(Calendar_f);
  outfile::Close(CalendarP_f);
}

}  // namespace runfiles

