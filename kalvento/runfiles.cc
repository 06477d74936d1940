#include "kalvento/runfiles.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "base/failure.h"
#include "delivery/delivery.h"
#include "delivery/port.h"
#include "kalvento/eng_vmt.h"
#include "kalvento/language.h"
#include "kalvento/printer.h"
#include "kalvento/progress.h"
#include "kalvento/retrieve.h"
#include "kalvento/runtables.h"
#include "kalvento/specrecord.h"
#include "kalvento/tableorder.h"
#include "units/outfile.h"

namespace runfiles {

namespace {

using eng_vmt::PX;

// Only the three destination letters name an output; anything else would
// create a file that never receives a line.
// The text of "Dest" is read again for the message.
void CheckDestination(const RunSpec& spec) {
  if (spec.Dest_r.has_value()) return;
  failure::Fail({failure::RangeCheck, "\"Dest\" is \"" +
                                          specrecord::FirstAlpha(spec.command.PrivDir_a, "Dest") +
                                          "\": one of S, P, F is allowed"});
}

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

// Reads the record at the cursor of data table t into its buffer; the
// date in its field 1.
DateRec ReadDate(const RunTables& tables, int t) {
  DateRec d;
  PX(paradox::PXRecGet(tables.DataTbl[t], tables.DataRec[t]));
  eng_vmt::GetDate("", 1, tables.DataTbl[t], tables.DataRec[t], d);
  return d;
}

// ReadDate of record `number` (0: the last), for a failure.
DateRec RecordDate(const RunTables& tables, int t, int32_t number) {
  return eng_vmt::Within(
      [&] {
        if (number == 0) (void)paradox::PXTblNRecs(tables.DataTbl[t], number);
        return eng_vmt::RecordPlace(number);
      },
      [&] { return ReadDate(tables, t); });
}

// The type of the field at `field` of data table t, cut to four
// characters, shown as column `field` - 1: the second and third by the
// fields "Field 2" and "Field 3".
std::string FieldType(const RunSpec& spec, const RunTables& tables, int t,
                      paradox::FieldHandle field) {
  return eng_vmt::Within(
      [&] {
        std::string place = eng_vmt::FieldPlace(tables.DataTbl[t], field);
        if (field == 3) place += " (shown as \"Field 2\" is \"" + spec.Field2_a[t] + "\")";
        if (field == 4) place += " (shown as \"Field 3\" is \"" + spec.Field3_a[t] + "\")";
        return place;
      },
      [&] {
        std::string type;
        PX(paradox::PXFldType(tables.DataTbl[t], field, type));
        return type.substr(0, 4);
      });
}

// The language and data tables, `first`/`last` widened to the data's dates.
void OpenReadTables(const runtables::Names& names, RunSpec& spec, RunTables& tables, DateRec& first,
                    DateRec& last) {
  eng_vmt::Within([&] { return runtables::LanguagePlace(names); },
                  [&] { ReadLanguageTable(runtables::LanguageTable(names), spec); });
  // Each table's dates are scanned on a thread of its own while the next
  // table opens; the scans are finished in table order, so that a failure
  // is the one a run opening the tables in turn meets first.
  std::vector<tableorder::Scan> scans(static_cast<size_t>(std::max(spec.DataTables_i, 0) + 1));
  const auto finish = [&](int t) {
    eng_vmt::Within([&] { return runtables::DataPlace(names, t); },
                    [&] { FinishDataTable(spec, tables, t, std::move(scans[t]), first, last); });
  };
  int opened = 0;
  try {
    for (int t = 1; t <= spec.DataTables_i; ++t, ++opened) {
      eng_vmt::Within([&] { return runtables::DataPlace(names, t); }, [&] {
        scans[t] = BeginDataTable(spec, tables, t, runtables::DataTable(names, t), first, last);
      });
    }
  } catch (...) {
    const eng_vmt::Carried failed = eng_vmt::Carry();  // the finishing calls clear the engine's message
    for (int t = 1; t <= opened; ++t) finish(t);
    eng_vmt::Raise(failed);
  }
  for (int t = 1; t <= spec.DataTables_i; ++t) finish(t);
  // Blank dates in the data never widen the range; a run left without a
  // first or last date has nothing to lay out.
  if (first.day == 0 || last.day == 0) {
    eng_vmt::Within([] { return std::string("no first or last date: \"BeginDate\" or \"EndDate\" and "
                                            "the first or last records of the data tables are blank"); },
                    [] { PX(paradox::PXERR_INVALIDDATE); });
  }
}

// The holiday table when the run reads it ("Holidays" is "Yes").
void OpenHolidayTable(const runtables::Names& names, const RunSpec& spec, RunTables& tables) {
  if (!spec.Holiday_l) return;
  eng_vmt::Within([&] { return runtables::HolidayPlace(names); },
                  [&] { OpenHolidays(spec, tables, runtables::HolidayTable(names)); });
}

}  // namespace

RunTables OpenInputs(RunSpec& spec, DateRec& first, DateRec& last) {
  RunTables tables;
  runtables::Names names = runtables::FromSpec(spec);
  OpenReadTables(names, spec, tables, first, last);
  OpenHolidayTable(names, spec, tables);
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
  eng_vmt::Within([&] { return runtables::OverflowPlace(names); },
                  [&] { OpenOverflow(tables, runtables::OverflowTable(names)); });
  OpenHolidayTable(names, spec, tables);
}

tableorder::Scan BeginDataTable(RunSpec& spec, RunTables& tables, int t, const std::string& name,
                                DateRec& first, DateRec& last) {
  failure::RequireIn(t, 1, MaxTables);
  PX(paradox::PXTblOpen(name, tables.DataTbl[t], 0, false));
  PX(paradox::PXRecBufOpen(tables.DataTbl[t], tables.DataRec[t]));
  spec.FormatData_r[t][1].FieldType_a = FieldType(spec, tables, t, 2);
  if (!spec.Field2_a[t].empty())
    spec.FormatData_r[t][2].FieldType_a = FieldType(spec, tables, t, 3);
  if (!spec.Field3_a[t].empty())
    spec.FormatData_r[t][3].FieldType_a = FieldType(spec, tables, t, 4);

  PX(paradox::PXRecFirst(tables.DataTbl[t]));
  if (t == 1) spec.BeginDate_l = first.day == 0;
  DateRec d = RecordDate(tables, t, 1);
  if (d.day != 0 && (first.day == 0 || daterec::DateAfter(d, first))) first = d;

  PX(paradox::PXRecLast(tables.DataTbl[t]));
  if (t == 1) spec.EndDate_l = last.day == 0;
  d = RecordDate(tables, t, 0);
  if (d.day != 0 && (last.day == 0 || daterec::DateAfter(last, d))) last = d;
  return tableorder::StartScan({tables.DataTbl[t], tables.DataRec[t], 1});
}

void FinishDataTable(const RunSpec& spec, RunTables& tables, int t, tableorder::Scan scan,
                     DateRec& first, DateRec& last) {
  // A table out of date order is read again in date order.
  tableorder::CheckData(
      tables.SortedData[t], {tables.DataTbl[t], tables.DataRec[t], 1}, std::move(scan),
      [&] { return ReadDate(tables, t); },
      [&] { return retrieve::EntryText(spec, tables, static_cast<int16_t>(t)); },
      runtables::DataPlace(runtables::FromSpec(spec), t), first, last);

  PX(paradox::PXRecFirst(tables.DataTbl[t]));
  PX(paradox::PXRecGet(tables.DataTbl[t], tables.DataRec[t]));
  tables.CurrDataRec_i[t] = 1;
  PX(paradox::PXTblNRecs(tables.DataTbl[t], tables.TotalDataRecs_i[t]));
}

void OpenDataTable(RunSpec& spec, RunTables& tables, int t, const std::string& name, DateRec& first,
                   DateRec& last) {
  FinishDataTable(spec, tables, t, BeginDataTable(spec, tables, t, name, first, last), first, last);
}

void OpenOverflow(RunTables& tables, const std::string& name) {
  // Locked for writing: no other run appends to it, and no other process
  // replaces it, while this run appends.
  PX(paradox::PXTblOpenLocked(name, tables.Overflow_r.table, paradox::TableLock::Write, false));
  PX(paradox::PXRecBufOpen(tables.Overflow_r.table, tables.Overflow_r.record));
}

void OpenHolidays(const RunSpec& spec, RunTables& tables, const std::string& name) {
  PX(paradox::PXTblOpen(name, tables.HolidayTbl, 0, false));
  PX(paradox::PXRecFirst(tables.HolidayTbl));
  PX(paradox::PXRecBufOpen(tables.HolidayTbl, tables.HolidayRec));
  // A table out of date order is read again in date order.
  paradox::FieldHandle date = 0;
  eng_vmt::Within([] { return eng_vmt::FieldPlace("Date"); },
                  [&] { PX(paradox::PXFldHandle(tables.HolidayTbl, "Date", date)); });
  auto read = [&](HolidayR& holiday) { language::ReadHoliday(tables, holiday); };
  if (tableorder::CheckHolidays(tables.SortedHolidays, {tables.HolidayTbl, tables.HolidayRec, date},
                                read, runtables::HolidayPlace(runtables::FromSpec(spec)),
                                tables.NextHoliday))
    return;
  PX(paradox::PXRecFirst(tables.HolidayTbl));
  language::ReadHoliday(tables, tables.NextHoliday);
}

void FlushRunFiles(CalendarFiles& files) {
  (void)paradox::PXSave();
  outfile::Keep(files.Calendar_f);
  outfile::Keep(files.CalendarP_f);
  outfile::Keep(files.Calendar2_f);
}

void DeliverDestination(const RunSpec& spec) {
  delivery::Target target = DestinationTarget(spec);
  // A path was written line by line, an iCalendar file and an HTML page
  // by the run's walk.
  if (target.kind == delivery::Kind::Path || target.kind == delivery::Kind::Ics ||
      target.kind == delivery::Kind::Html)
    return;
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

