// The test kit of the screen: the units kit and the screen cells. Tests of
// screen/ and of the program use it; it includes nothing above screen/.
#pragma once

#include <cstdint>
#include <string>

#include "screen/fwrite.h"
#include "tests/units/kit.h"

namespace kit {

// The characters of screen row `row` (from 1), columns x1..x2.
inline std::string RowText(int row, int x1 = 1, int x2 = fw::ScreenWidth) {
  std::string s;
  for (int x = x1; x <= x2; ++x) s += static_cast<char>(fw::Display[(row - 1) * 80 + x - 1] & 0xFF);
  return s;
}

// The attribute of the cell at column `col`, row `row` (from 1).
inline uint8_t AttrAt(int col, int row) { return fw::Display[(row - 1) * 80 + col - 1] >> 8; }

}  // namespace kit
