#include "kalvento/geometry.h"

#include "base/failure.h"
#include "kalvento/settings.h"
#include "kalvento/wordwrap.h"

namespace geometry {

namespace {

bool IsBoxGrid(PageKind kind) {
  switch (kind) {
    case PageKind::Monthly:
    case PageKind::Specified:
    case PageKind::Day: return true;
    case PageKind::Weekly: break;
  }
  return false;
}

// Box width, centring indent and title-block lines of a page of `kind`.
void Widths(PageKind kind, int columns) {
  using namespace settings;
  if (IsBoxGrid(kind)) {
    failure::RequireDivisor(columns);
    BoxWidth_i = static_cast<int16_t>((PrintChars_i - 1) / columns);
    Margin_i = static_cast<int16_t>((PrintChars_i - 1 - BoxWidth_i * columns) / 2);
    TopLines_i = BoxTitleLines;
    return;
  }
  failure::RequireDivisor(ColsPerDay_i);
  BoxWidth_i = static_cast<int16_t>((PrintChars_i - WeekDayWidth_i) / ColsPerDay_i * ColsPerDay_i);
  Margin_i = static_cast<int16_t>((PrintChars_i - BoxWidth_i - WeekDayWidth_i) / 2);
  TopLines_i = WeekTitleLines;
}

}  // namespace

int LineChars() { return settings::Margin_i + settings::PrintChars_i; }

int TextLines(PageKind kind) {
  switch (kind) {
    case PageKind::Monthly:
    case PageKind::Specified: return settings::BoxLines_i - 2;
    case PageKind::Day:
    case PageKind::Weekly: break;
  }
  return settings::BoxLines_i - 1;
}

void CheckGeometry(PageKind kind) {
  using namespace settings;
  failure::Require(TopMargin >= 0 && BotMargin >= 0 && LeftMargin >= 0 && RightMargin >= 0);
  failure::Require(Margin_i >= 0 && BottomMargin_i >= 0 && PrintChars_i > 0);
  failure::Require(LineChars() <= MaxLineChars);
  if (IsBoxGrid(kind)) {
    failure::Require(BoxWidth_i >= 2);
    int lines = TextLines(kind);
    failure::Require(lines >= 0 && lines <= MaxLines);
    return;
  }
  failure::RequireDivisor(ColsPerDay_i);
  failure::Require(BoxWidth_i >= 2 * ColsPerDay_i);  // text columns at least 1 wide
  int lines = TextLines(kind);
  failure::Require(lines >= 1 && lines * ColsPerDay_i <= MaxLines);
}

void BoxSizes(PageKind kind, int16_t rows, int16_t columns, int16_t lines) {
  using namespace settings;
  int available = lines - TopMargin - BotMargin;
  PrintChars_i = static_cast<int16_t>(PageChars_i - LeftMargin - RightMargin);
  Widths(kind, columns);
  PrintChars_i = static_cast<int16_t>(PrintChars_i - 2 * Margin_i);
  Margin_i = static_cast<int16_t>(Margin_i + LeftMargin);
  failure::RequireDivisor(rows);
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
