#include "kalvento/runfiles.h"

#include <cerrno>
#include <string>
#include <vector>

#include "base/failure.h"
#include "delivery/delivery.h"
#include "delivery/port.h"
#include "kalvento/language.h"
#include "kalvento/printer.h"
#include "kalvento/progress.h"
#include "kalvento/runtables.h"
#include "units/eng_vmt.h"
#include "units/outfile.h"

namespace runfiles {

namespace {

using eng_vmt::PX;

// Only the three destination letters name an output; anything else would
// create a file that never receives a line.
void CheckDestination(const RunSpec& spec) { failure::Require(spec.Dest_r.has_value()); }

// The files a direct port must never be: those of the run and every
// table it reads or appends to.
std::vector<std::string> RunFiles(const RunSpec& spec) {
  return runtables::RunFiles(runtables::FromSpec(spec));
}

// What the direct destination names: the output file or the port;
// nothing (an empty path) for the screen.
delivery::Target DestinationTarget(const RunSpec& spec) {
  if (spec.Dest_r == Destination::Screen) return {};
  return delivery::Parse(spec.Address_a);
}

// Opens the direct destination that names a file or device: the output
// file for "F", the port for "P", both as a print opens its port (never
// waiting, a file of the run refused before anything is emptied, a DOS
// device name its device, never a file of that name).
void OpenDirect(const RunSpec& spec, CalendarFiles& files) {
  const std::string address = DestinationTarget(spec).name;
  if (address.empty() && spec.Dest_r == Destination::File)
    failure::Fail({failure::IoCode(ENOENT, failure::Io::Create), "no output file is named"});
  std::string path = port::Path(address);
  // An empty path is a device name without a device, or no port named.
  if (path.empty()) failure::Fail({failure::DriveNotReady, port::NoDevice(address)});
  failure::Status opened = port::Open(path, RunFiles(spec), files.Calendar2_f);
  if (opened.code != 0) failure::Fail(opened);
}

void CreateOutputs(const RunSpec& spec, CalendarFiles& files) {
  files.Calendar_f.Name = spec.command.PrivDir_a + TextFile_a;
  files.CalendarP_f.Name = spec.command.PrivDir_a + PrintFile_a;
  outfile::Create(files.Calendar_f);
  outfile::Create(files.CalendarP_f);
  // A PDF or a CUPS queue gets the finished file at the end of the run, an
  // iCalendar file or an HTML page the pages as they come.
  bool direct =
      spec.Dest_r != Destination::Screen && DestinationTarget(spec).kind == delivery::Kind::Path;
  if (direct) OpenDirect(spec, files);
  std::string setup = printer::SetupString(spec.Setup_a);
  outfile::Write(files.CalendarP_f, setup, false);
  if (spec.Dest_r == Destination::Port && direct && !setup.empty())
    outfile::Write(files.Calendar2_f, setup, false);
}

void ReadLanguageTable(const std::string& name, RunSpec& spec) {
  paradox::TableHandle table = 0;
  PX(paradox::PXTblOpen(name, table, 0, false));
  language::ReadLanguage(table, spec.Language_a, spec);
  PX(paradox::PXTblClose(table));
}

// The date in field 1 of the record now in the buffer of data table t.
DateRec RecordDate(const RunTables& tables, int t) {
  DateRec d;
  PX(paradox::PXRecGet(tables.DataTbl[t], tables.DataRec[t]));
  eng_vmt::GetDate("", 1, tables.DataTbl[t], tables.DataRec[t], d);
  return d;
}

// The type of field `field` of data table t, cut to four characters.
std::string FieldType(const RunTables& tables, int t, paradox::FieldHandle field) {
  std::string type;
  PX(paradox::PXFldType(tables.DataTbl[t], field, type));
  return type.substr(0, 4);
}

// The language and data tables, `first`/`last` widened to the data's dates.
void OpenReadTables(const runtables::Names& names, RunSpec& spec, RunTables& tables, DateRec& first,
                    DateRec& last) {
  ReadLanguageTable(runtables::LanguageTable(names), spec);
  for (int t = 1; t <= spec.DataTables_i; ++t) {
    OpenDataTable(spec, tables, t, runtables::DataTable(names, t), first, last);
  }
  // Blank dates in the data never widen the range; a run left without a
  // first or last date has nothing to lay out.
  if (first.day == 0 || last.day == 0) PX(paradox::PXERR_INVALIDDATE);
}

}  // namespace

RunTables OpenInputs(RunSpec& spec, DateRec& first, DateRec& last) {
  RunTables tables;
  runtables::Names names = runtables::FromSpec(spec);
  OpenReadTables(names, spec, tables, first, last);
  if (spec.Holiday_l) OpenHolidays(tables, runtables::HolidayTable(names));
  return tables;
}

void CloseInputs(const RunSpec& spec, const RunTables& tables) {
  for (int t = 1; t <= spec.DataTables_i; ++t) PX(paradox::PXTblClose(tables.DataTbl[t]));
  if (spec.Holiday_l) PX(paradox::PXTblClose(tables.HolidayTbl));
}

void OpenRunFiles(RunSpec& spec, RunTables& tables, DateRec& first, DateRec& last) {
  CheckDestination(spec);
  CreateOutputs(spec, tables.files);
  runtables::Names names = runtables::FromSpec(spec);
  OpenReadTables(names, spec, tables, first, last);
  if (spec.Display_l) progress::StatusDisplay(spec, first, last);
  OpenOverflow(tables, runtables::OverflowTable(names));
  if (spec.Holiday_l) OpenHolidays(tables, runtables::HolidayTable(names));
}

void OpenDataTable(RunSpec& spec, RunTables& tables, int t, const std::string& name, DateRec& first,
                   DateRec& last) {
  failure::RequireIn(t, 1, MaxTables);
  PX(paradox::PXTblOpen(name, tables.DataTbl[t], 0, false));
  PX(paradox::PXRecBufOpen(tables.DataTbl[t], tables.DataRec[t]));
  spec.FormatData_r[t][1].FieldType_a = FieldType(tables, t, 2);
  if (!spec.Field2_a[t].empty()) spec.FormatData_r[t][2].FieldType_a = FieldType(tables, t, 3);
  if (!spec.Field3_a[t].empty()) spec.FormatData_r[t][3].FieldType_a = FieldType(tables, t, 4);

  PX(paradox::PXRecFirst(tables.DataTbl[t]));
  if (t == 1) spec.BeginDate_l = first.day == 0;
  DateRec d = RecordDate(tables, t);
  if (d.day != 0 && (first.day == 0 || eng_vmt::DateAfter(d, first))) first = d;

  PX(paradox::PXRecLast(tables.DataTbl[t]));
  if (t == 1) spec.EndDate_l = last.day == 0;
  d = RecordDate(tables, t);
  if (d.day != 0 && (last.day == 0 || eng_vmt::DateAfter(last, d))) last = d;

  PX(paradox::PXRecFirst(tables.DataTbl[t]));
  PX(paradox::PXRecGet(tables.DataTbl[t], tables.DataRec[t]));
  tables.CurrDataRec_i[t] = 1;
  PX(paradox::PXTblNRecs(tables.DataTbl[t], tables.TotalDataRecs_i[t]));
}

void OpenOverflow(RunTables& tables, const std::string& name) {
  PX(paradox::PXTblOpen(name, tables.Overflow_r.table, 0, false));
  PX(paradox::PXRecBufOpen(tables.Overflow_r.table, tables.Overflow_r.record));
}

void OpenHolidays(RunTables& tables, const std::string& name) {
  PX(paradox::PXTblOpen(name, tables.HolidayTbl, 0, false));
  PX(paradox::PXRecFirst(tables.HolidayTbl));
  PX(paradox::PXRecBufOpen(tables.HolidayTbl, tables.HolidayRec));
  language::ReadHoliday(tables);
}

void FlushRunFiles(CalendarFiles& files) {
  (void)paradox::PXSave();
  outfile::FlushBuffered(files.Calendar_f);
  outfile::FlushBuffered(files.CalendarP_f);
  outfile::FlushBuffered(files.Calendar2_f);
}

void DeliverDestination(const RunSpec& spec) {
  delivery::Target target = DestinationTarget(spec);
  // A path was written line by line, an iCalendar file and an HTML page
  // by the run's walk.
  if (target.kind != delivery::Kind::Pdf && target.kind != delivery::Kind::Cups) return;
  std::string source =
      spec.command.PrivDir_a + (spec.Dest_r == Destination::File ? TextFile_a : PrintFile_a);
  failure::Status r =
      delivery::Deliver(target, source, RunFiles(spec), {spec.PageLines_i, spec.PageChars_i});
  if (r.code != 0) failure::Fail(r);
}

void CloseRunFiles(const RunSpec& spec, RunTables& tables) {
  for (int t = 1; t <= spec.DataTables_i; ++t) PX(paradox::PXTblClose(tables.DataTbl[t]));
  PX(paradox::PXTblClose(tables.Overflow_r.table));
  if (spec.Holiday_l) PX(paradox::PXTblClose(tables.HolidayTbl));
  outfile::Close(tables.files.Calendar_f);
  outfile::Close(tables.files.CalendarP_f);
}

}  // namespace runfiles

