#include "pdf/pdfbox.h"

namespace pdfbox {

namespace {

// Up, down, left and right of B3h to DAh, as four digits each.
constexpr int Table[] = {
    1100, 1110, 1120, 2210, 210, 120, 2220, 2200, 220, 2020, 2010, 1020, 110,   // B3..BF
    1001, 1011, 111,  1101, 11,  1111, 1102, 2201, 2002, 202, 2022, 222, 2202,  // C0..CC
    22,   2222, 1022, 2011, 122, 211,  2001, 1002, 102,  201, 2211, 1122, 1010, // CD..D9
    101,                                                                       // DA
};

}  // namespace

Arms ArmsOf(uint8_t c) {
  if (c < 0xB3 || c > 0xDA) return {};
  int v = Table[c - 0xB3];
  return {static_cast<uint8_t>(v / 1000), static_cast<uint8_t>(v / 100 % 10),
          static_cast<uint8_t>(v / 10 % 10), static_cast<uint8_t>(v % 10)};
}

}  // namespace pdfbox
