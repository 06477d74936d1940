/*
 * Defines the run's settings as process-wide variables and puts them back to their start values.
 * One call of Reset also resets the run state, so a caller needs no second call. A setting added
 * here needs its own line in Reset, or its value carries over into the next run.
 */
#include "kalvento/settings.h"

#include "kalvento/runstate.h"

namespace settings {

std::string CallType_a, PrivDir_a, Monitor_a, SortOrder_a;
std::string Title_a;
format::Align DateAlign_r;
bool WithMonth_l, Display_l, BlankLine_l, Holiday_l;
BorderLine Border_r;
std::optional<Destination> Dest_r;
std::string BoldOn_a, BoldOff_a, WeekBold_a, ExpandOn_a, ExpandOff_a;
int16_t FirstDOW_i, DaysPerWeek_i;
int16_t TopMargin, BotMargin, LeftMargin, RightMargin;
int16_t PageChars_i, TitleChars_i, PageLines_i;
int16_t WeeksPerPage_i, ColsPerDay_i;
bool Net_l;
std::string Language_a, SDir_a, Input_a, Overflow_a, Setup_a;
delivery::Target Address_r;
std::string Field2_a[MaxTables + 1], Field3_a[MaxTables + 1];
bool BeginDate_l, EndDate_l;
int32_t DataTables_i;
FormatAry FormatData_r;
std::string Indent_a[MaxTables + 1];
DowArray DOW;
MoyArray MOY_r, MON_r;
std::string DateOrder_a, To_a;


namespace {
// Taking the array by reference keeps its length, so the loop also clears slot 0 of the arrays
// indexed from 1.
template <typename T, size_t N>
void Clear(T (&a)[N]) {
  for (auto& x : a) x = T{};
}
}  // namespace

void Reset() {
  CallType_a = PrivDir_a = Monitor_a = SortOrder_a = "";
  Title_a = "";
  DateAlign_r = format::Align::Left;
  Dest_r.reset();
  WithMonth_l = Display_l = BlankLine_l = Holiday_l = false;
  Border_r = BorderLine::Double;
  BoldOn_a = BoldOff_a = WeekBold_a = ExpandOn_a = ExpandOff_a = "";
  FirstDOW_i = DaysPerWeek_i = 0;
  TopMargin = BotMargin = LeftMargin = RightMargin = 0;
  PageChars_i = TitleChars_i = PageLines_i = WeeksPerPage_i = ColsPerDay_i = 0;
  Net_l = false;
  Language_a = SDir_a = Input_a = Overflow_a = Setup_a = "";
  Address_r = {};
  Clear(Field2_a);
  Clear(Field3_a);
  BeginDate_l = EndDate_l = false;
  DataTables_i = 0;
  // Cleared row by row, because Clear assigns to each element and a row, being itself an array,
  // cannot be assigned.
  for (auto& row : FormatData_r) Clear(row);
  Clear(Indent_a);
  Clear(DOW);
  Clear(MOY_r);
  Clear(MON_r);
  DateOrder_a = To_a = "";
  runstate::Reset();
}

}  // namespace settings
