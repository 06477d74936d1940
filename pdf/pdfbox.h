// The box-drawing characters of code page 437 as lines: which way each
// reaches out of its cell, single or double, so that the renderer can
// close the seams where neighbouring glyphs meet.
#pragma once

#include <cstdint>

namespace pdfbox {

// How a character's lines leave its cell on each side: 0 not at all,
// 1 a single line, 2 a double line.
struct Arms {
  uint8_t up = 0, down = 0, left = 0, right = 0;
  bool any() const { return up || down || left || right; }
  // Only a line straight through from top to bottom.
  bool vertical() const { return up && up == down && !left && !right; }
  // Only a line straight through from left to right.
  bool horizontal() const { return left && left == right && !up && !down; }
};

// The arms of code-page-437 character `c` (none for other characters).
Arms ArmsOf(uint8_t c);

}  // namespace pdfbox
