#include "pdf/pdfpage.h"

#include <algorithm>
#include <cstdlib>

#include "pdf/pdflib.h"

namespace pdfpage {

using pdflib::lib;

namespace {

const Paper A4 = {595.2756, 841.8898};

// The font size at which the text fits a page `w` by `h` points.
double SizeFor(double w, double h, double columns, int lines, double advance, double pitch) {
  return std::min((w - 2 * MarginPt) / (columns * advance), (h - 2 * MarginPt) / (lines * pitch));
}

// The layout of a page `w` by `h` points at font size `size`, the text centred.
Layout Centred(double w, double h, double size, double columns, int lines, double advance, double pitch) {
  return {w, h, size, (w - columns * advance * size) / 2, (h - lines * pitch * size) / 2};
}

}  // namespace

Paper SystemPaper() {
  Paper p = A4;
  if (!pdflib::LoadPaper().empty()) return p;
  lib.paperinit();
  char* name = lib.systempapername();
  const struct paper* info = lib.paperinfo(name != nullptr ? name : lib.defaultpapername());
  if (info != nullptr) {
    double w = lib.paperpswidth(info), h = lib.paperpsheight(info);
    if (w > 0 && h > 0) p = {std::min(w, h), std::max(w, h)};
  }
  std::free(name);
  lib.paperdone();
  return p;
}

Layout Fit(const Paper& paper, double columns, int lines, double advance, double pitch) {
  double portrait = SizeFor(paper.width, paper.height, columns, lines, advance, pitch);
  double landscape = SizeFor(paper.height, paper.width, columns, lines, advance, pitch);
  if (landscape > portrait) return Centred(paper.height, paper.width, landscape, columns, lines, advance, pitch);
  return Centred(paper.width, paper.height, portrait, columns, lines, advance, pitch);
}

}  // namespace pdfpage
