#include "kalvento/geometry.h"

#include "kalvento/settings.h"
#include "kalvento/wordwrap.h"
#include "units/eng_vmt.h"

namespace geometry {

namespace {

bool IsBoxGrid(const std::string& kind) {
  return kind == "Monthly" || kind == "Specified" || kind == "Day";
}

// Steps 3 and 4: box width, centring indent and frame lines of the kind.
void Widths(const std::string& kind, int columns) {
  using namespace settings;
  if (IsBoxGrid(kind)) {
    RequireDivisor(columns);
    BoxWidth_i = static_cast<int16_t>((PrintChars_i - 1) / columns);
    Margin_i = static_cast<int16_t>((PrintChars_i - 1 - BoxWidth_i * columns) / 2);
    TopLines_i = 6;
    return;
  }
  RequireRange(kind == "Weekly");
  RequireDivisor(ColsPerDay_i);
  BoxWidth_i = static_cast<int16_t>((PrintChars_i - WeekDayWidth_i) / ColsPerDay_i * ColsPerDay_i);
  Margin_i = static_cast<int16_t>((PrintChars_i - BoxWidth_i - WeekDayWidth_i) / 2);
  TopLines_i = 4;
}

}  // namespace

void RequireDivisor(int value) {
  if (value == 0) eng_vmt::Fail(eng_vmt::DivisionByZero);
  RequireRange(value > 0);
}

void RequireRange(bool ok) {
  if (!ok) eng_vmt::Fail(eng_vmt::RangeCheck);
}

void CheckWeek() {
  using namespace settings;
  RequireRange(FirstDOW_i >= 1 && FirstDOW_i <= 7);
  RequireDivisor(DaysPerWeek_i);
  RequireRange(DaysPerWeek_i <= 7);
}

int TextLines(const std::string& kind) {
  if (kind == "Monthly" || kind == "Specified") return settings::BoxLines_i - 2;
  return settings::BoxLines_i - 1;
}

void CheckGeometry(const std::string& kind) {
  using namespace settings;
  RequireRange(TopMargin >= 0 && BotMargin >= 0 && LeftMargin >= 0 && RightMargin >= 0);
  RequireRange(Margin_i >= 0 && BottomMargin_i >= 0 && PrintChars_i > 0);
  if (IsBoxGrid(kind)) {
    RequireRange(BoxWidth_i >= 2);
    int lines = TextLines(kind);
    RequireRange(lines >= 0 && lines <= MaxLines);
    return;
  }
  RequireRange(kind == "Weekly");
  RequireDivisor(ColsPerDay_i);
  RequireRange(BoxWidth_i >= 2 * ColsPerDay_i);  // text columns at least 1 wide
  int lines = TextLines(kind);
  RequireRange(lines >= 1 && lines * ColsPerDay_i <= MaxLines);
}

void BoxSizes(const std::string& kind, int16_t rows, int16_t columns, int16_t lines) {
  using namespace settings;
  int available = lines - TopMargin - BotMargin;
  PrintChars_i = static_cast<int16_t>(PageChars_i - LeftMargin - RightMargin);
  Widths(kind, columns);
  PrintChars_i = static_cast<int16_t>(PrintChars_i - 2 * Margin_i);
  Margin_i = static_cast<int16_t>(Margin_i + LeftMargin);
  RequireDivisor(rows);
  BoxLines_i = static_cast<int16_t>((available - TopLines_i) / rows);
  BottomMargin_i = static_cast<int16_t>(lines - TopLines_i - BoxLines_i * rows - TopMargin);
  CheckGeometry(kind);
  if (BottomMargin_i <= BotMargin) return;
  ++TopLines_i;
  --BottomMargin_i;
  int raise = (BottomMargin_i - BotMargin) / 2;
  if (raise <= 0) return;
  TopMargin = static_cast<int16_t>(TopMargin + raise);
  BottomMargin_i = static_cast<int16_t>(BottomMargin_i - raise);
}

}  // namespace geometry
