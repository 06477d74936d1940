// Page geometry: box sizes, indents and margins of a page from the page
// settings and the shape of its grid, and the refusal of settings that
// cannot make a page.
#pragma once

#include <cstdint>

#include "base/failure.h"
#include "kalvento/pagekind.h"
#include "kalvento/runspec.h"

namespace geometry {

// Lines above the frame of a page before centring adds its spare line (the
// title block): box-grid pages (Monthly, Specified, Day) and weekly pages.
constexpr int16_t BoxTitleLines = 6;
constexpr int16_t WeekTitleLines = 4;

// The geometry of one page, from the page settings and the shape of its
// grid.
struct Page {
  int16_t boxWidth = 0;      // width of a day box, its left rule included
  int16_t boxLines = 0;      // lines of a box row, its rule included
  int16_t topLines = 0;      // lines of the title block above the frame
  int16_t printChars = 0;    // width over which titles are centred
  int16_t margin = 0;        // indent of the frame: left margin and centring
  int16_t bottomMargin = 0;  // blank lines under the frame
  int16_t topMargin = 0;     // blank lines above the title block
  int16_t frameChars = 0;    // width of the frame, its outer rules included
};

// The geometry of a page of `kind` with `rows` by `columns` boxes on
// `lines` lines, whose top margin before centring is `topMargin`: a spare
// line goes to the title block, and half of what is left over raises the
// top margin (vertical centring). Afterwards topMargin + topLines +
// boxLines * rows + bottomMargin == lines. Refuses settings that cannot
// make a page (see CheckGeometry); each refusal ends the run through
// failure::Fail.
Page BoxSizes(const RunSpec& spec, PageKind kind, int16_t rows, int16_t columns, int16_t lines,
              int16_t topMargin);
// The geometry that BoxSizes starts from, before its check and the
// centring: what a refused page would have been.
Page Measure(const RunSpec& spec, PageKind kind, int16_t rows, int16_t columns, int16_t lines,
             int16_t topMargin);

// Text lines of one box row of `page`: boxLines - 2 (Monthly, Specified),
// boxLines - 1 (Day and the bands of Weekly).
int TextLines(PageKind kind, const Page& page);

// Characters of the frame lines of `page`: the indent and the frame. The
// title and caption lines, centred over printChars, may be one blank
// longer; the writer cuts that blank (see writer::WriteTitles).
int FrameLineChars(const Page& page);

// `page` can be a page of `kind` by the margins and columns of `spec`: margins not negative,
// printChars above 0, frame lines of at most MaxLineChars (FrameLineChars; a wider page is refused
// with a message naming its width), a text column in every box (boxWidth >= 2; on weekly pages text
// columns of at least 1: boxWidth >= 2 * ColsPerDay_i, ColsPerDay_i >= 1), room for a row (boxLines
// >= 2, >= 1 for Day) and at most MaxLines text lines a box.
void CheckGeometry(const RunSpec& spec, PageKind kind, const Page& page);

}  // namespace geometry
