// The page of the PDF: the paper (libpaper: the system paper size and
// PAPERSIZE), its orientation and the font size at which a page of text fits.
#pragma once

namespace pdfpage {

constexpr double MarginPt = 10 / 25.4 * 72;  // 10 mm

// A paper size in points, portrait (width <= height).
struct Paper {
  double width = 0, height = 0;
};

// The placing of a page of text: the page size in points (landscape when
// wider than high), the font size in points and the top left corner of the
// text, which is centred on the page.
struct Layout {
  double width = 0, height = 0;
  double fontSize = 0;
  double left = 0, top = 0;
};

// The system's paper (libpaper); A4 when libpaper knows none.
Paper SystemPaper();
// The largest font size at which `columns` cells of `advance` ems and
// `lines` lines of `pitch` ems fit `paper` inside the margins, in the
// orientation that gives the larger size (portrait on a tie), the text
// centred. columns, lines >= 1; advance, pitch > 0.
Layout Fit(const Paper& paper, double columns, int lines, double advance, double pitch);

}  // namespace pdfpage
