/*
 * Checks Fit's orientation, font size and centring against worked sizes, then sets PAPERSIZE to
 * see which sheet SystemPaper returns, with A4 expected for an unknown name.
 */
#include "pdf/pdfpage.h"

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// DejaVu Sans Mono: the advance in ems; lines an em apart.
constexpr double Advance = 1233.0 / 2048, Pitch = 1;

TEST(PdfPage, TheOrientationGivingTheLargerFont) {
  const pdfpage::Paper a4{595.2756, 841.8898}, letter{612, 792};
  struct Case {
    pdfpage::Paper paper;
    int columns, lines;
    bool landscape;
    // In points: 132 columns by 66 lines on A4 give min(785.2 / 79.5, 538.6 / 66) = 8.16 in
    // landscape, against 6.78 in portrait.
    double size;
  } cases[] = {
      {a4, 132, 66, true, 8.16}, {a4, 80, 66, false, 11.18},
      {letter, 132, 66, true, 8.41}, {letter, 80, 66, false, 11.14},
      {a4, 40, 132, false, 5.95}, {a4, 400, 66, true, 3.26},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.lines));
    pdfpage::Layout l = pdfpage::Fit(c.paper, c.columns, c.lines, Advance, Pitch);
    EXPECT_EQ(l.width > l.height, c.landscape);
    EXPECT_NEAR(l.fontSize, c.size, 0.01);
    // The side that bounds the size fills its space exactly, so rounding needs the small slack.
    EXPECT_LE(c.columns * Advance * l.fontSize, l.width - 2 * pdfpage::MarginPt + 1e-9);
    EXPECT_LE(c.lines * Pitch * l.fontSize, l.height - 2 * pdfpage::MarginPt + 1e-9);
    // Centred, and at the margin on the side that bounds the size.
    EXPECT_NEAR(2 * l.left + c.columns * Advance * l.fontSize, l.width, 1e-9);
    EXPECT_NEAR(2 * l.top + c.lines * Pitch * l.fontSize, l.height, 1e-9);
    EXPECT_NEAR(std::min(l.left, l.top), pdfpage::MarginPt, 1e-9);
  }
}

TEST(PdfPage, PaperFromPapersize) {
  struct Case {
    const char* papersize;
    double width, height;
  } cases[] = {{"a4", 595.28, 841.89}, {"letter", 612, 792}, {"no such paper", 595.28, 841.89}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.papersize);
    // Set before the call, as SystemPaper asks libpaper afresh each time.
    setenv("PAPERSIZE", c.papersize, 1);
    pdfpage::Paper p = pdfpage::SystemPaper();
    EXPECT_NEAR(p.width, c.width, 0.5);
    EXPECT_NEAR(p.height, c.height, 0.5);
  }
  // The environment is shared by the whole process; later tests would otherwise inherit the last
  // name.
  unsetenv("PAPERSIZE");
}

}  // namespace
