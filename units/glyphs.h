// The glyphs of code page 437: the Unicode character the PC shows for each
// of the 256 codes (the graphic glyphs of the control range included), and
// back. For everything that shows calendar text outside the code page.
#pragma once

#include <cstdint>
#include <string>

namespace glyphs {

// The Unicode character shown for code-page-437 code `c`.
char32_t Unicode(uint8_t c);
// The code-page-437 code of a typed character of 80h or above; -1 if none
// (a character below 80h is its own code).
int ToCP437(char32_t u);
// The glyph of code-page-437 code `c` as UTF-8.
std::string Utf8(uint8_t c);

}  // namespace glyphs
