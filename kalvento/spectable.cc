#include "kalvento/spectable.h"

#include "kalvento/numformat.h"
#include "kalvento/printer.h"
#include "kalvento/runfiles.h"
#include "kalvento/runstate.h"
#include "kalvento/settings.h"
#include "units/eng_vmt.h"

namespace spectable {

namespace {

using eng_vmt::GetAlpha;
using eng_vmt::GetShort;
using eng_vmt::PX;

const std::string CheckMark = "\xFB";

// The open specification table and its record buffer.
struct Spec {
  paradox::TableHandle table = 0;
  paradox::RecordHandle record = 0;
  std::string Alpha(const std::string& field) const { return GetAlpha(field, table, record); }
  int16_t Short(const std::string& field) const { return GetShort(field, table, record); }
};

// The first kind field holding the check mark names the kind; none when
// no field holds it.
std::optional<PageKind> ReadKind(const Spec& s) {
  static const std::pair<const char*, PageKind> kinds[] = {
      {"Calendar-Month", PageKind::Monthly},
      {"Calendar-Spec", PageKind::Specified},
      {"Calendar-Week", PageKind::Weekly},
      {"Calendar-Day", PageKind::Day}};
  for (const auto& [field, kind] : kinds) {
    if (s.Alpha(field) == CheckMark) return kind;
  }
  return std::nullopt;
}

// A weekday setting must lie in 1..7 for any page to be laid out.
int16_t ReadWeekday(const Spec& s, const std::string& field) {
  int16_t value = s.Short(field);
  dates::RequireWeekday(value);
  return value;
}

void ReadRunFields(const Spec& s, std::optional<PageKind>& kind, DateRec& first, DateRec& last) {
  using namespace settings;
  kind = ReadKind(s);
  Title_a = s.Alpha("Title");
  DateAlign_a = s.Alpha("DateAlign");
  WithMonth_l = s.Alpha("WithMonth") == "Y";
  Display_l = s.Alpha("Msg") == "Y";
  BlankLine_l = s.Alpha("BlankLine") == "Yes";
  Holiday_l = s.Alpha("Holidays") == "Yes";
  Net_l = s.Alpha("Net") == "z";
  SingleBorder_l = s.Alpha("Border") == "Single";
  Language_a = s.Alpha("Language");
  SDir_a = s.Alpha("SDir");
  Input_a = s.Alpha("Input");
  Overflow_a = s.Alpha("Overflow");
  Dest_a = s.Alpha("Dest");
  BoldOn_a = BoldOff_a = ExpandOn_a = ExpandOff_a = "";
  Setup_a = s.Alpha("SetupString");
  printer::SelectPrinter(s.Alpha("Printer"), [&] { return s.Alpha("Font"); });
  if (!Dest_a.empty() && Dest_a[0] == 'F') {
    OutputFile_a = s.Alpha("OutputFile");
  } else if (!Dest_a.empty() && Dest_a[0] == 'P') {
    Port_a = s.Alpha("Port");
  }
  FirstDOW_i = ReadWeekday(s, "FirstDOW");
  DaysPerWeek_i = ReadWeekday(s, "DaysPerWeek");
  TopMargin = s.Short("Margin Top");
  BotMargin = s.Short("Margin Bottom");
  LeftMargin = s.Short("Margin Left");
  RightMargin = s.Short("Margin Right");
  PageChars_i = s.Short("PageWidth");
  TitleChars_i = s.Short("TitleWidth");
  PageLines_i = s.Short("PageLength");
  if (kind == PageKind::Specified) WeeksPerPage_i = s.Short("WeeksPerPage");
  if (kind == PageKind::Weekly) ColsPerDay_i = s.Short("ColsPerDay");
  eng_vmt::GetDate("BeginDate", 0, s.table, s.record, first);
  eng_vmt::GetDate("EndDate", 0, s.table, s.record, last);
}

void ReadTableFields(const Spec& s, int t) {
  using namespace settings;
  for (int f = 1; f <= MaxFields; ++f) numformat::NumFormat(FormatData_r[t][f], f, s.table, s.record);
  Field2_a[t] = s.Alpha("Field 2");
  Field3_a[t] = s.Alpha("Field 3");
  int16_t indent = s.Short("Indent");
  Indent_a[t] = std::string(indent > 0 ? std::min<int>(indent, 255) : 0, ' ');
}

}  // namespace

void ReadSpecTable(std::optional<PageKind>& kind, DateRec& first, DateRec& last) {
  using namespace settings;
  runstate::OverflowNo_i = 0;
  Spec s;
  PX(paradox::PXTblOpen(PrivDir_a + Spec_t, s.table, 0, false));
  PX(paradox::PXTblNRecs(s.table, DataTables_i));
  if (DataTables_i > MaxTables) PX(TooManyTables);
  PX(paradox::PXRecFirst(s.table));
  PX(paradox::PXRecBufOpen(s.table, s.record));
  PX(paradox::PXRecGet(s.table, s.record));
  ReadRunFields(s, kind, first, last);
  for (int t = 1; t <= DataTables_i; ++t) {
    ReadTableFields(s, t);
    if (t < DataTables_i) {
      PX(paradox::PXRecNext(s.table));
      PX(paradox::PXRecGet(s.table, s.record));
    }
  }
  PX(paradox::PXTblClose(s.table));
}

void Initialize(std::optional<PageKind>& kind, DateRec& first, DateRec& last, bool& fit) {
  ReadSpecTable(kind, first, last);
  fit = kind == PageKind::Monthly;
  runfiles::OpenRunFiles(first, last);
}

}  // namespace spectable
