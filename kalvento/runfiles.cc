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
#include "kalvento/runstate.h"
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
void OpenDirect(const RunSpec& spec) {
  const std::string address = DestinationTarget(spec).name;
  if (address.empty() && spec.Dest_r == Destination::File)
    failure::Fail({failure::IoCode(ENOENT, failure::Io::Create), "no output file is named"});
  std::string path = port::Path(address);
  // An empty path is a device name without a device, or no port named.
  if (path.empty()) failure::Fail({failure::DriveNotReady, port::NoDevice(address)});
  failure::Status opened = port::Open(path, RunFiles(spec), runstate::Calendar2_f);
  if (opened.code != 0) failure::Fail(opened);
}

void CreateOutputs(const RunSpec& spec) {
  runstate::Calendar_f.Name = spec.command.PrivDir_a + TextFile_a;
  runstate::CalendarP_f.Name = spec.command.PrivDir_a + PrintFile_a;
  outfile::Create(runstate::Calendar_f);
  outfile::Create(runstate::CalendarP_f);
  // A PDF or a CUPS queue gets the finished file at the end of the run, an
  // iCalendar file or an HTML page the pages as they come.
  bool direct =
      spec.Dest_r != Destination::Screen && DestinationTarget(spec).kind == delivery::Kind::Path;
  if (direct) OpenDirect(spec);
  std::string setup = printer::SetupString(spec.Setup_a);
  outfile::Write(runstate::CalendarP_f, setup, false);
  if (spec.Dest_r == Destination::Port && direct && !setup.empty())
    outfile::Write(runstate::Calendar2_f, setup, false);
}

void ReadLanguageTable(const std::string& name, RunSpec& spec) {
  paradox::TableHandle table = 0;
  PX(paradox::PXTblOpen(name, table, 0, false));
  language::ReadLanguage(table, spec.Language_a, spec);
  PX(paradox::PXTblClose(table));
}

// The date in field 1 of the record now in the buffer of table t.
DateRec RecordDate(int t) {
  DateRec d;
  PX(paradox::PXRecGet(runstate::DataTbl[t], runstate::DataRec[t]));
  eng_vmt::GetDate("", 1, runstate::DataTbl[t], runstate::DataRec[t], d);
  return d;
}

std::string FieldType(int t, paradox::FieldHandle field) {
  std::string type;
  PX(paradox::PXFldType(runstate::DataTbl[t], field, type));
  return type.substr(0, 4);
}

// The language and data tables, `first`/`last` widened to the data's dates.
void OpenReadTables(const runtables::Names& names, RunSpec& spec, DateRec& first, DateRec& last) {
  ReadLanguageTable(runtables::LanguageTable(names), spec);
  for (int t = 1; t <= spec.DataTables_i; ++t) {
    OpenDataTable(spec, t, runtables::DataTable(names, t), first, last);
  }
  // Blank dates in the data never widen the range; a run left without a
  // first or last date has nothing to lay out.
  if (first.day == 0 || last.day == 0) PX(paradox::PXERR_INVALIDDATE);
}

}  // namespace

void OpenInputs(RunSpec& spec, DateRec& first, DateRec& last) {
  runtables::Names names = runtables::FromSpec(spec);
  OpenReadTables(names, spec, first, last);
  if (spec.Holiday_l) OpenHolidays(runtables::HolidayTable(names));
}

void CloseInputs(const RunSpec& spec) {
  for (int t = 1; t <= spec.DataTables_i; ++t) PX(paradox::PXTblClose(runstate::DataTbl[t]));
  if (spec.Holiday_l) PX(paradox::PXTblClose(runstate::HolidayTbl));
}

void OpenRunFiles(RunSpec& spec, DateRec& first, DateRec& last) {
  CheckDestination(spec);
  CreateOutputs(spec);
  runtables::Names names = runtables::FromSpec(spec);
  OpenReadTables(names, spec, first, last);
  if (spec.Display_l) progress::StatusDisplay(spec, first, last);
  OpenOverflow(runtables::OverflowTable(names));
  if (spec.Holiday_l) OpenHolidays(runtables::HolidayTable(names));
}

void OpenDataTable(RunSpec& spec, int t, const std::string& name, DateRec& first, DateRec& last) {
  failure::RequireIn(t, 1, MaxTables);
  PX(paradox::PXTblOpen(name, runstate::DataTbl[t], 0, false));
  PX(paradox::PXRecBufOpen(runstate::DataTbl[t], runstate::DataRec[t]));
  spec.FormatData_r[t][1].FieldType_a = FieldType(t, 2);
  if (!spec.Field2_a[t].empty()) spec.FormatData_r[t][2].FieldType_a = FieldType(t, 3);
  if (!spec.Field3_a[t].empty()) spec.FormatData_r[t][3].FieldType_a = FieldType(t, 4);

  PX(paradox::PXRecFirst(runstate::DataTbl[t]));
  if (t == 1) spec.BeginDate_l = first.day == 0;
  DateRec d = RecordDate(t);
  if (d.day != 0 && (first.day == 0 || eng_vmt::DateAfter(d, first))) first = d;

  PX(paradox::PXRecLast(runstate::DataTbl[t]));
  if (t == 1) spec.EndDate_l = last.day == 0;
  d = RecordDate(t);
  if (d.day != 0 && (last.day == 0 || eng_vmt::DateAfter(last, d))) last = d;

  PX(paradox::PXRecFirst(runstate::DataTbl[t]));
  PX(paradox::PXRecGet(runstate::DataTbl[t], runstate::DataRec[t]));
  runstate::CurrDataRec_i[t] = 1;
  PX(paradox::PXTblNRecs(runstate::DataTbl[t], runstate::TotalDataRecs_i[t]));
}

void OpenOverflow(const std::string& name) {
  PX(paradox::PXTblOpen(name, runstate::Overflow_r.table, 0, false));
  PX(paradox::PXRecBufOpen(runstate::Overflow_r.table, runstate::Overflow_r.record));
}

void OpenHolidays(const std::string& name) {
  PX(paradox::PXTblOpen(name, runstate::HolidayTbl, 0, false));
  PX(paradox::PXRecFirst(runstate::HolidayTbl));
  PX(paradox::PXRecBufOpen(runstate::HolidayTbl, runstate::HolidayRec));
  language::ReadHoliday(runstate::NextHoliday);
}

void FlushRunFiles() {
  outfile::FlushBuffered(runstate::Calendar_f);
  outfile::FlushBuffered(runstate::CalendarP_f);
  outfile::FlushBuffered(runstate::Calendar2_f);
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

void CloseRunFiles(const RunSpec& spec) {
  for (int t = 1; t <= spec.DataTables_i; ++t) PX(paradox::PXTblClose(runstate::DataTbl[t]));
  PX(paradox::PXTblClose(runstate::Overflow_r.table));
  if (spec.Holiday_l) PX(paradox::PXTblClose(runstate::HolidayTbl));
  outfile::Close(runstate::Calendar_f);
  outfile::Close(runstate::CalendarP_f);
}

}  // namespace runfiles

