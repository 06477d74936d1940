#include "kalvento/retrieve.h"

#include "base/failure.h"
#include "kalvento/eng_vmt.h"
#include "kalvento/numformat.h"
#include "kalvento/runtables.h"
#include "kalvento/tableorder.h"
#include "units/interrupt.h"

namespace retrieve {

namespace {

using eng_vmt::PX;

// Appends the display text of column `f` of the record in `record` by
// format `fmt`. A column of a type other than alphanumeric, short, number
// or currency (a date column, say) gives an empty piece.
void AppendPiece(std::string& text, paradox::RecordHandle record, int f, const FormatRec& fmt) {
  const paradox::FieldHandle field = static_cast<paradox::FieldHandle>(f + 1);
  const char type = fmt.FieldType_a.empty() ? '\0' : fmt.FieldType_a[0];
  if (type == 'A') {
    const bool lead = numformat::HasLead(fmt) && !fmt.Lead_a.empty();
    if (text.empty() && !lead) {
      PX(paradox::PXGetAlpha(record, field, text));  // a first piece is read in place
    } else {
      thread_local std::string value;  // one buffer a thread for every other field read
      PX(paradox::PXGetAlpha(record, field, value));
      if (lead) text += fmt.Lead_a;
      text += value;
    }
    text += fmt.Trail_a;
  } else if (type == 'S') {
    int16_t value = 0;
    PX(paradox::PXGetShort(record, field, value));
    numformat::AppendNumber(text, value, paradox::IsBlankShort(value), fmt);
  } else if (type == 'N' || type == '$') {
    double value = 0;
    PX(paradox::PXGetDoub(record, field, value));
    numformat::AppendNumber(text, value, paradox::IsBlankDouble(value), fmt);
  }
}

// Moves table `t` to its next record and reads it into its buffer, unless
// the record just used was the last; counts the record as used.
void Advance(RunTables& tables, int16_t t) {
  tables.CurrDataRec_i[t]++;
  if (tables.CurrDataRec_i[t] > tables.TotalDataRecs_i[t]) return;
  PX(paradox::PXRecNext(tables.DataTbl[t]));
  PX(paradox::PXRecGet(tables.DataTbl[t], tables.DataRec[t]));
}

// True when table `t` has no record left.
bool UsedUp(const RunTables& tables, int16_t t) {
  return tables.CurrDataRec_i[t] > tables.TotalDataRecs_i[t];
}

// Table t and the record in its buffer, for a failure.
std::string EntryPlace(const RunSpec& spec, const RunTables& tables, int16_t t) {
  return eng_vmt::JoinPlaces(runtables::DataPlace(runtables::FromSpec(spec), t),
                             eng_vmt::RecordPlace(tables.CurrDataRec_i[t]));
}

// Appends the text of the record in the buffer of table `t`: its shown
// columns joined.
void AppendEntry(const RunSpec& spec, const RunTables& tables, std::string& text, int16_t t) {
  for (int f = 1; f <= MaxFields; ++f) {
    if (f > 1 && spec.FormatData_r[t][f].FieldType_a.empty()) continue;
    RetrieveField(spec, tables, text, t, f);
  }
}

// RetrieveData, its engine failures not yet told at their table.
bool NextEntry(const RunSpec& spec, RunTables& tables, DateRec date, int16_t t, std::string& text) {
  if (UsedUp(tables, t)) return false;
  DateRec held;
  for (;;) {
    // A blank date reads as 0/0/0, earlier than every day: the record is
    // passed over like any record of a day not shown.
    held = DateRec{};
    eng_vmt::GetDate("", 1, tables.DataTbl[t], tables.DataRec[t], held);
    if (daterec::DateEqualAfter(date, held)) break;
    Advance(tables, t);
    if (UsedUp(tables, t)) return false;
  }
  if (!daterec::DateEqual(held, date)) return false;
  text.clear();
  AppendEntry(spec, tables, text, t);
  Advance(tables, t);
  return true;
}

}  // namespace

bool RetrieveData(const RunSpec& spec, RunTables& tables, DateRec date, int16_t t,
                  std::string& text) {
  interrupt::FailOnSignal();  // a signal ends even a run that has written no line yet
  failure::RequireIn(t, 1, MaxTables);
  if (tables.SortedData[t].on) return tableorder::NextEntry(tables.SortedData[t], date, text);
  return eng_vmt::Within([&] { return EntryPlace(spec, tables, t); },
                         [&] { return NextEntry(spec, tables, date, t, text); });
}

void RetrieveField(const RunSpec& spec, const RunTables& tables, std::string& text, int16_t t,
                   int f) {
  const FormatRec& fmt = spec.FormatData_r[t][f];
  if (!text.empty() && numformat::HasLead(fmt)) text += ' ';
  const auto field = static_cast<paradox::FieldHandle>(f + 1);
  eng_vmt::Within([&] { return eng_vmt::FieldPlace(tables.DataTbl[t], field); },
                  [&] { AppendPiece(text, tables.DataRec[t], f, fmt); });
  if (text.size() > MaxLineChars) text.resize(MaxLineChars);
}

std::string EntryText(const RunSpec& spec, const RunTables& tables, int16_t t) {
  std::string text;
  AppendEntry(spec, tables, text, t);
  return text;
}

}  // namespace retrieve
