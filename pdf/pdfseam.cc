#include "pdf/pdfseam.h"

#include <algorithm>
#include <cmath>

namespace pdfseam {

namespace {

// How far a seam reaches into the cells on either side, in ems.
constexpr double Reach = 0.1;

// How far apart two positions in points may be and still be the same
// (they are sums of cells).
constexpr double Tolerance = 1e-6;

// True when two positions in points are the same.
bool Same(double a, double b) { return std::fabs(a - b) < Tolerance; }

// Adds the seam across the horizontal cell edge at `y` of the vertical
// line (single or double: `kind`) of `cell`, or lengthens `through`, the
// seam at the top of the straight line above, down to it; its index.
int VerticalSeam(Page& p, const Cell& cell, double y, int kind, int through) {
  const pdffont::Face& f = *p.faces[cell.bold];
  double reach = Reach * p.size, across = cell.w / f.advance;  // points per em across the cell
  if (through >= 0) {
    for (int i = through; i < through + kind; ++i) p.rects[i].h = y + reach - p.rects[i].y;
    return through;
  }
  int index = static_cast<int>(p.rects.size());
  double stroke = (f.vSingle[1] - f.vSingle[0]) * across;
  if (kind == 1) {
    p.rects.push_back({cell.x + f.vSingle[0] * across, y - reach, stroke, 2 * reach});
  } else {
    p.rects.push_back({cell.x + f.vDouble[0] * across, y - reach, stroke, 2 * reach});
    p.rects.push_back({cell.x + f.vDouble[1] * across - stroke, y - reach, stroke, 2 * reach});
  }
  return index;
}

// Adds the seam across the vertical cell edge at `x` of the horizontal
// line (`kind`) on the line of `baseline`, or lengthens `through`, the
// seam at the left of the straight line before, to it; its index.
int HorizontalSeam(Page& p, bool bold, double x, double baseline, int kind, int through) {
  const pdffont::Face& f = *p.faces[bold];
  double reach = Reach * p.size;
  if (through >= 0) {
    for (int i = through; i < through + kind; ++i) p.rects[i].w = x + reach - p.rects[i].x;
    return through;
  }
  int index = static_cast<int>(p.rects.size());
  double stroke = (f.hSingle[1] - f.hSingle[0]) * p.size;
  if (kind == 1) {
    p.rects.push_back({x - reach, baseline - f.hSingle[1] * p.size, 2 * reach, stroke});
  } else {
    p.rects.push_back({x - reach, baseline - f.hDouble[1] * p.size, 2 * reach, stroke});
    p.rects.push_back({x - reach, baseline - f.hDouble[0] * p.size - stroke, 2 * reach, stroke});
  }
  return index;
}

}  // namespace

void Add(Page& p, Cell cell, double baseline) {
  if (!p.here.empty()) {
    const Cell& before = p.here.back();
    if (Same(before.x + before.w, cell.x) && before.bold == cell.bold && before.arms.right &&
        before.arms.right == cell.arms.left) {
      int through = before.arms.horizontal() ? before.left : -1;
      cell.left = HorizontalSeam(p, cell.bold, cell.x, baseline, cell.arms.left, through);
    }
  }
  p.here.push_back(cell);
}

void EndLine(Page& p, double top) {
  for (Cell& cell : p.here) {
    if (!cell.arms.up) continue;
    auto a = std::lower_bound(p.above.begin(), p.above.end(), cell.x - Tolerance,
                              [](const Cell& c, double x) { return c.x < x; });
    for (; a != p.above.end() && Same(a->x, cell.x); ++a) {
      if (!Same(a->w, cell.w) || a->bold != cell.bold || a->arms.down != cell.arms.up) continue;
      cell.up = VerticalSeam(p, cell, top, cell.arms.up, a->arms.vertical() ? a->up : -1);
      break;
    }
  }
  p.above.swap(p.here);
  p.here.clear();
  // By position, so that the next line finds the cell over each of its own;
  // a line written over itself after a carriage return keeps its order.
  auto byX = [](const Cell& a, const Cell& b) { return a.x < b.x; };
  if (!std::is_sorted(p.above.begin(), p.above.end(), byX)) std::stable_sort(p.above.begin(), p.above.end(), byX);
}

void Clear(Page& p) {
  p.rects.clear();
  p.above.clear();
  p.here.clear();
}

}  // namespace pdfseam
