#include "kalvento/specfields.h"

#include <algorithm>
#include <cstdint>

#include "kalvento/dates.h"
#include "kalvento/eng_vmt.h"
#include "kalvento/numformat.h"
#include "kalvento/printer.h"
#include "units/format.h"
#include "units/limits.h"

namespace specfields {

namespace {

using specrecord::Alpha;
using specrecord::Short;
using specrecord::Spec;

// The fields that both the run and a print read.
constexpr const char* HolidaysField = "Holidays";
constexpr const char* NetField = "Net";
constexpr const char* SDirField = "SDir";
constexpr const char* InputField = "Input";
constexpr const char* OverflowField = "Overflow";
constexpr const char* PortField = "Port";
constexpr const char* PageWidthField = "PageWidth";
constexpr const char* PageLengthField = "PageLength";

const std::string CheckMark = "\xFB";

// How an alpha field that the table lacks, or holds in another type, is
// read: the run ends, or it reads as blank.
enum class Missing { Ends, Blank };

std::string Text(const Spec& s, const char* field, Missing rule) {
  return rule == Missing::Ends ? Alpha(s, field) : specrecord::AlphaOrBlank(s, field);
}

// The flags of the table-name fields, each one exact value.
bool HolidaysOn(const Spec& s, Missing rule) { return Text(s, HolidaysField, rule) == "Yes"; }
bool NetOn(const Spec& s, Missing rule) { return Text(s, NetField, rule) == "z"; }

// The first kind field holding the check mark names the kind; none when
// no field holds it.
std::optional<PageKind> ReadKind(const Spec& s) {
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

// A weekday setting must lie in 1..7 for any page to be laid out; any
// other value is refused, naming it.
int16_t ReadWeekday(const Spec& s, const char* field) {
  int16_t value = Short(s, field);
  if (value >= 1 && value <= 7) return value;
  std::string shown = paradox::IsBlankShort(value) ? "blank" : std::to_string(value);
  failure::Fail({failure::RangeCheck,
                 std::string("\"") + field + "\" is " + shown + ": one of 1 to 7 is allowed"});
}

// The address field that the first letter of "Dest" names, read; nothing
// is read for any other letter.
std::string ReadAddress(const Spec& s, std::optional<Destination> address) {
  if (address == Destination::File) return Alpha(s, "OutputFile");
  if (address == Destination::Port) return Alpha(s, PortField);
  return "";
}

}  // namespace

Dest ParseDest(const std::string& text) {
  static const std::pair<char, Destination> letters[] = {
      {'S', Destination::Screen}, {'P', Destination::Port}, {'F', Destination::File}};
  Dest dest;
  for (const auto& [letter, destination] : letters) {
    if (text.size() == 1 && text[0] == letter) dest.exact = destination;
    if (!text.empty() && text[0] == letter && destination != Destination::Screen)
      dest.address = destination;
  }
  return dest;
}

std::optional<PageKind> ReadRun(const Spec& s, RunSpec& spec, DateRec& first, DateRec& last) {
  std::optional<PageKind> kind = ReadKind(s);
  spec.Title_a = Alpha(s, "Title");
  spec.DateAlign_r = format::ParseAlign(Alpha(s, "DateAlign"));
  spec.WithMonth_l = Alpha(s, "WithMonth") == "Y";
  spec.Display_l = Alpha(s, "Msg") == "Y";
  spec.BlankLine_l = Alpha(s, "BlankLine") == "Yes";
  spec.Holiday_l = HolidaysOn(s, Missing::Ends);
  spec.Net_l = NetOn(s, Missing::Ends);
  spec.Border_r = Alpha(s, "Border") == "Single" ? BorderLine::Single : BorderLine::Double;
  spec.Language_a = Alpha(s, "Language");
  spec.SDir_a = Alpha(s, SDirField);
  spec.Input_a = Alpha(s, InputField);
  spec.Overflow_a = Alpha(s, OverflowField);
  const Dest dest = ParseDest(Alpha(s, "Dest"));
  spec.Dest_r = dest.exact;
  spec.BoldOn_a = spec.BoldOff_a = spec.ExpandOn_a = spec.ExpandOff_a = "";
  spec.Setup_a = Alpha(s, "SetupString");
  printer::SelectPrinter(spec, Alpha(s, "Printer"), [&] { return Alpha(s, "Font"); });
  spec.Address_a = ReadAddress(s, dest.address);
  spec.FirstDOW_i = ReadWeekday(s, "FirstDOW");
  spec.DaysPerWeek_i = ReadWeekday(s, "DaysPerWeek");
  spec.TopMargin = Short(s, "Margin Top");
  spec.BotMargin = Short(s, "Margin Bottom");
  spec.LeftMargin = Short(s, "Margin Left");
  spec.RightMargin = Short(s, "Margin Right");
  spec.PageChars_i = Short(s, PageWidthField);
  spec.TitleChars_i = Short(s, "TitleWidth");
  spec.PageLines_i = Short(s, PageLengthField);
  if (kind == PageKind::Specified) spec.WeeksPerPage_i = Short(s, "WeeksPerPage");
  if (kind == PageKind::Weekly) spec.ColsPerDay_i = Short(s, "ColsPerDay");
  eng_vmt::GetDate("BeginDate", 0, s.table, s.record, first);
  eng_vmt::GetDate("EndDate", 0, s.table, s.record, last);
  return kind;
}

void ReadTable(const Spec& s, int t, RunSpec& spec) {
  for (int f = 1; f <= MaxFields; ++f)
    numformat::NumFormat(spec.FormatData_r[t][f], f, s.table, s.record);
  spec.Field2_a[t] = Alpha(s, "Field 2");
  spec.Field3_a[t] = Alpha(s, "Field 3");
  int16_t indent = Short(s, "Indent");
  spec.Indent_a[t] = std::string(indent > 0 ? std::min<int>(indent, MaxLineChars) : 0, ' ');
}

namespace {

// ReadPrint, its engine failures not yet told at their table.
Print ReadPrintFields(const std::string& privDir) {
  Spec s;
  specrecord::Open(privDir, s);
  specrecord::ReadFirst(s);
  Print print;
  print.target = delivery::Parse(Alpha(s, PortField));
  // The paged targets: a PDF, a CUPS queue, the sheets of an HTML page.
  if (print.target.kind != delivery::Kind::Path && print.target.kind != delivery::Kind::Ics) {
    print.setup.pageLength = Short(s, PageLengthField);
    print.setup.pageWidth = Short(s, PageWidthField);
  }
  runtables::Names& n = print.tables;
  n.privDir = privDir;
  n.input = Text(s, InputField, Missing::Blank);
  n.overflow = Text(s, OverflowField, Missing::Blank);
  n.sdir = Text(s, SDirField, Missing::Blank);
  n.net = NetOn(s, Missing::Blank);
  n.holidays = HolidaysOn(s, Missing::Blank);
  int32_t records = 0;
  eng_vmt::PX(paradox::PXTblNRecs(s.table, records));
  n.dataTables = std::min<int32_t>(records, MaxTables);
  specrecord::Close(s);
  return print;
}

}  // namespace

Print ReadPrint(const std::string& privDir) {
  auto place = [&] {
    return eng_vmt::JoinPlaces(runtables::SpecPlace(privDir), eng_vmt::RecordPlace(1));
  };
  return eng_vmt::Within(place, [&] { return ReadPrintFields(privDir); });
}

}  // namespace specfields
