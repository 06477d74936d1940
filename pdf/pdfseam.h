// Seams: black rectangles across the cell edges where the lines of
// neighbouring frame characters meet. Neighbouring glyphs only touch, and
// anti-aliasing leaves a light hairline where they do; a seam paints over
// it, so that frames join without gaps at any resolution. A seam through a
// straight line (a run of verticals or horizontals) is one rectangle.
#pragma once

#include <vector>

#include "pdf/pdfbox.h"
#include "pdf/pdffont.h"

namespace pdfseam {

// A rectangle in points.
struct Rect {
  double x, y, w, h;
};

// A frame character on the page, with the seams that reach its top and
// its left edge (indexes into the rectangles; -1: none).
struct Cell {
  double x, w;  // points
  bool bold;
  pdfbox::Arms arms;
  int up = -1, left = -1;
};

// The seams of a page being collected.
struct Page {
  const pdffont::Face* faces[2] = {};  // Book, Bold
  double size = 0;                     // font size, points
  std::vector<Rect> rects;
  std::vector<Cell> above, here;       // frame characters of the line before (by position) and this one
};

// Adds frame character `cell` of the current line, whose baseline is at
// `baseline`, with the seam to the frame character before it on the line.
void Add(Page& p, Cell cell, double baseline);
// Ends the current line, whose top edge is at `top`, with the seams to the
// frame characters of the line before.
void EndLine(Page& p, double top);
// Drops the seams and lines of the page.
void Clear(Page& p);

}  // namespace pdfseam
