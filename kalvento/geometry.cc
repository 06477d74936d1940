/*
 * Works out the boxes, indents and margins of a page. Measure divides width and height into whole
 * boxes, rounding down, and leaves the unused lines in the bottom margin. CheckGeometry then
 * refuses unusable sizes, and after it BoxSizes moves spare lines to the top. That move leaves
 * boxLines and the widths alone, so the check still holds for the centred page.
 */
#include "kalvento/geometry.h"

#include <string>

#include "base/failure.h"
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

// Box width, frame width, centring indent and title-block lines of a page
// of `kind`.
void Widths(const RunSpec& spec, PageKind kind, int columns, Page& g) {
  if (IsBoxGrid(kind)) {
    failure::RequireDivisor(columns);
    // The 1 taken off is the closing rule, as a box counts its left one only: 80 characters and 7
    // columns give 79 / 7 = 11 a box, a frame of 78 and an indent of 1.
    g.boxWidth = static_cast<int16_t>((g.printChars - 1) / columns);
    g.frameChars = static_cast<int16_t>(1 + g.boxWidth * columns);
    g.margin = static_cast<int16_t>((g.printChars - 1 - g.boxWidth * columns) / 2);
    g.topLines = BoxTitleLines;
    return;
  }
  const int16_t cols = spec.ColsPerDay_i;
  failure::RequireDivisor(cols);
  // Rounded down to a multiple of the text columns, so that they are equally wide: 70 characters
  // for 3 columns give 69.
  g.boxWidth = static_cast<int16_t>((g.printChars - WeekDayWidth_i) / cols * cols);
  g.frameChars = static_cast<int16_t>(WeekDayWidth_i + g.boxWidth);
  g.margin = static_cast<int16_t>((g.printChars - g.boxWidth - WeekDayWidth_i) / 2);
  g.topLines = WeekTitleLines;
}

}  // namespace

int FrameLineChars(const Page& g) { return g.margin + g.frameChars; }

// Day shares the widths of the box grids but loses one line here, like Weekly: 11 box lines hold
// 10 text lines, against 9 on a Monthly page.
int TextLines(PageKind kind, const Page& g) {
  switch (kind) {
    case PageKind::Monthly:
    case PageKind::Specified: return g.boxLines - 2;
    case PageKind::Day:
    case PageKind::Weekly: break;
  }
  return g.boxLines - 1;
}

void CheckGeometry(const RunSpec& spec, PageKind kind, const Page& g) {
  failure::Require(g.topMargin >= 0 && spec.BotMargin >= 0 && spec.LeftMargin >= 0 &&
                   spec.RightMargin >= 0);
  failure::Require(g.margin >= 0 && g.bottomMargin >= 0 && g.printChars > 0);
  if (FrameLineChars(g) > MaxLineChars)
    failure::Fail({failure::RangeCheck, "PageWidth " + std::to_string(spec.PageChars_i) +
                                            " makes frame lines of " +
                                            std::to_string(FrameLineChars(g)) +
                                            " characters; a calendar line holds at most " +
                                            std::to_string(MaxLineChars)});
  if (IsBoxGrid(kind)) {
    failure::Require(g.boxWidth >= 2);
    int lines = TextLines(kind, g);
    failure::Require(lines >= 0 && lines <= MaxLines);
    return;
  }
  failure::RequireDivisor(spec.ColsPerDay_i);
  failure::Require(g.boxWidth >= 2 * spec.ColsPerDay_i);  // text columns at least 1 wide
  int lines = TextLines(kind, g);
  failure::Require(lines >= 1 && lines * spec.ColsPerDay_i <= MaxLines);
}

Page Measure(const RunSpec& spec, PageKind kind, int16_t rows, int16_t columns, int16_t lines,
             int16_t topMargin) {
  Page g;
  g.topMargin = topMargin;
  int available = lines - g.topMargin - spec.BotMargin;
  g.printChars = static_cast<int16_t>(spec.PageChars_i - spec.LeftMargin - spec.RightMargin);
  Widths(spec, kind, columns, g);
  // Takes off the centring indent on both sides, before LeftMargin joins g.margin; the other way
  // round the left margin would be subtracted again.
  g.printChars = static_cast<int16_t>(g.printChars - 2 * g.margin);
  g.margin = static_cast<int16_t>(g.margin + spec.LeftMargin);
  failure::RequireDivisor(rows);
  g.boxLines = static_cast<int16_t>((available - g.topLines) / rows);
  g.bottomMargin = static_cast<int16_t>(lines - g.topLines - g.boxLines * rows - g.topMargin);
  return g;
}

Page BoxSizes(const RunSpec& spec, PageKind kind, int16_t rows, int16_t columns, int16_t lines,
              int16_t topMargin) {
  Page g = Measure(spec, kind, rows, columns, lines, topMargin);
  CheckGeometry(spec, kind, g);
  if (g.bottomMargin <= spec.BotMargin) return g;
  // With 69 lines, margins of 2, 6 title lines and 6 rows of 9, the bottom margin starts at 7. The
  // title block takes one line, then (6 - 2) / 2 = 2 go to the top: 4 + 7 + 54 + 4 = 69.
  ++g.topLines;
  --g.bottomMargin;
  int raise = (g.bottomMargin - spec.BotMargin) / 2;
  if (raise <= 0) return g;
  g.topMargin = static_cast<int16_t>(g.topMargin + raise);
  g.bottomMargin = static_cast<int16_t>(g.bottomMargin - raise);
  return g;
}

}  // namespace geometry
