/*
 * Fills the global run settings from the specification table. ReadSpecTable opens the table, takes
 * the run-wide fields from the first record and then one set of per-table settings from each
 * record, so the first record serves both purposes. The page kind is found before the fields that
 * only one kind needs. Initialize calls ReadSpecTable first, because opening the run files takes
 * the dates it returns.
 */
#include "kalvento/spectable.h"

#include "kalvento/numformat.h"
#include "kalvento/printer.h"
#include "kalvento/runfiles.h"
#include "kalvento/runstate.h"
#include "kalvento/settings.h"
#include "kalvento/specrecord.h"
#include "units/eng_vmt.h"

namespace spectable {

namespace {

using eng_vmt::PX;
using specrecord::Alpha;
using specrecord::Short;
using specrecord::Spec;

const std::string CheckMark = "\xFB";

// The first kind field holding the check mark names the kind; none when
// no field holds it.
std::optional<PageKind> ReadKind(const Spec& s) {
  // The order is the priority. Reading stops at the first match, so later fields may be absent,
  // while a missing earlier one ends the run.
  static const std::pair<const char*, PageKind> kinds[] = {
      {"Calendar-Month", PageKind::Monthly},
      {"Calendar-Spec", PageKind::Specified},
      {"Calendar-Week", PageKind::Weekly},
      {"Calendar-Day", PageKind::Day}};
  for (const auto& [field, kind] : kinds) {
    if (Alpha(s, field) == CheckMark) return kind;
  }
  return std::nullopt;
}

// A weekday setting must lie in 1..7 for any page to be laid out.
int16_t ReadWeekday(const Spec& s, const std::string& field) {
  int16_t value = Short(s, field);
  dates::RequireWeekday(value);
  return value;
}

void ReadRunFields(const Spec& s, std::optional<PageKind>& kind, DateRec& first, DateRec& last) {
  using namespace settings;
  kind = ReadKind(s);
  Title_a = Alpha(s, "Title");
  DateAlign_a = Alpha(s, "DateAlign");
  WithMonth_l = Alpha(s, "WithMonth") == "Y";
  Display_l = Alpha(s, "Msg") == "Y";
  BlankLine_l = Alpha(s, "BlankLine") == "Yes";
  Holiday_l = Alpha(s, "Holidays") == "Yes";
  Net_l = Alpha(s, "Net") == "z";
  SingleBorder_l = Alpha(s, "Border") == "Single";
  Language_a = Alpha(s, "Language");
  SDir_a = Alpha(s, "SDir");
  Input_a = Alpha(s, "Input");
  Overflow_a = Alpha(s, "Overflow");
  Dest_a = Alpha(s, "Dest");
  // Cleared before SelectPrinter, so codes it does not set are empty rather than left from an
  // earlier read.
  BoldOn_a = BoldOff_a = ExpandOn_a = ExpandOff_a = "";
  Setup_a = Alpha(s, "SetupString");
  // Font is passed as a callable and read only on demand, so a table without it works for printers
  // that never ask.
  printer::SelectPrinter(Alpha(s, "Printer"), [&] { return Alpha(s, "Font"); });
  // Only the first letter counts, and the empty test guards the index. With any other letter both
  // OutputFile_a and Port_a keep their values.
  if (!Dest_a.empty() && Dest_a[0] == 'F') {
    OutputFile_a = Alpha(s, "OutputFile");
  } else if (!Dest_a.empty() && Dest_a[0] == 'P') {
    Port_a = Alpha(s, "Port");
  }
  FirstDOW_i = ReadWeekday(s, "FirstDOW");
  DaysPerWeek_i = ReadWeekday(s, "DaysPerWeek");
  TopMargin = Short(s, "Margin Top");
  BotMargin = Short(s, "Margin Bottom");
  LeftMargin = Short(s, "Margin Left");
  RightMargin = Short(s, "Margin Right");
  PageChars_i = Short(s, "PageWidth");
  TitleChars_i = Short(s, "TitleWidth");
  PageLines_i = Short(s, "PageLength");
  if (kind == PageKind::Specified) WeeksPerPage_i = Short(s, "WeeksPerPage");
  if (kind == PageKind::Weekly) ColsPerDay_i = Short(s, "ColsPerDay");
  eng_vmt::GetDate("BeginDate", 0, s.table, s.record, first);
  eng_vmt::GetDate("EndDate", 0, s.table, s.record, last);
}

void ReadTableFields(const Spec& s, int t) {
  using namespace settings;
  for (int f = 1; f <= MaxFields; ++f) numformat::NumFormat(FormatData_r[t][f], f, s.table, s.record);
  Field2_a[t] = Alpha(s, "Field 2");
  Field3_a[t] = Alpha(s, "Field 3");
  int16_t indent = Short(s, "Indent");
  // Clamped to 0..255 blanks: -4 gives none, 300 gives 255, and a blank field (-32768) gives none.
  Indent_a[t] = std::string(indent > 0 ? std::min<int>(indent, 255) : 0, ' ');
}

}  // namespace

void ReadSpecTable(std::optional<PageKind>& kind, DateRec& first, DateRec& last) {
  using namespace settings;
  runstate::OverflowNo_i = 0;
  Spec s;
  specrecord::Open(s);
  PX(paradox::PXTblNRecs(s.table, DataTables_i));
  // Checked before any record is read, since the record number indexes the per-table arrays.
  if (DataTables_i > MaxTables) PX(TooManyTables);
  specrecord::ReadFirst(s);
  ReadRunFields(s, kind, first, last);
  for (int t = 1; t <= DataTables_i; ++t) {
    ReadTableFields(s, t);
    // The buffer already holds record 1, so three records need two moves; another would run past
    // the end.
    if (t < DataTables_i) specrecord::ReadNext(s);
  }
  specrecord::Close(s);
}

void Initialize(std::optional<PageKind>& kind, DateRec& first, DateRec& last, bool& fit) {
  ReadSpecTable(kind, first, last);
  // No kind compares unequal to Monthly, so `fit` is then false.
  fit = kind == PageKind::Monthly;
  runfiles::OpenRunFiles(first, last);
}

}  // namespace spectable
