// Page geometry: box sizes, indents and margins of a page from the page
// settings and the shape of its grid, and the refusal of settings that
// cannot make a page.
#pragma once

#include <cstdint>

#include "base/failure.h"
#include "kalvento/pagekind.h"

namespace geometry {

// Lines above the frame of a page before centring adds its spare line (the
// title block): box-grid pages (Monthly, Specified, Day) and weekly pages.
constexpr int16_t BoxTitleLines = 6;
constexpr int16_t WeekTitleLines = 4;

// Sets PrintChars_i, BoxWidth_i, Margin_i, TopLines_i, BoxLines_i,
// BottomMargin_i and raises TopMargin (vertical centring) for a page of
// `kind` with `rows` by `columns`
// boxes on `lines` lines. Afterwards TopMargin + TopLines_i +
// BoxLines_i * rows + BottomMargin_i == lines. Refuses settings that cannot
// make a page (see CheckGeometry); each refusal ends the run through
// failure::Fail.
void BoxSizes(PageKind kind, int16_t rows, int16_t columns, int16_t lines);

// Text lines of one box row: BoxLines_i - 2 (Monthly, Specified),
// BoxLines_i - 1 (Day and the bands of Weekly).
int TextLines(PageKind kind);

// Characters of the longest line of a page, its title and caption lines:
// the indent Margin_i and the width PrintChars_i over which they are
// centred (the frame is at most that wide).
int LineChars();

// The geometry globals can make a page of `kind`: margins not negative,
// PrintChars_i above 0, lines of at most MaxLineChars (LineChars), a text
// column in every box (BoxWidth_i >= 2; on
// weekly pages text columns of at least 1: BoxWidth_i >= 2 * ColsPerDay_i,
// ColsPerDay_i >= 1), room for a row
// (BoxLines_i >= 2, >= 1 for Day) and at most MaxLines text lines a box.
void CheckGeometry(PageKind kind);

}  // namespace geometry
