#include "units/glyphs.h"

#include <iconv.h>

#include <cwchar>

namespace glyphs {

namespace {

// The PC graphic glyphs of the control-code range, which iconv maps to
// control characters: 00h..1Fh, then 7Fh.
const char32_t LowGlyphs[32] = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};
constexpr char32_t HouseGlyph = U'\u2302';

// One byte through the converter; '?' when it fails or there is none.
char32_t Convert(iconv_t cd, char byte) {
  if (cd == reinterpret_cast<iconv_t>(-1)) return static_cast<unsigned char>(byte) < 0x80 ? byte : U'?';
  wchar_t out = 0;
  char* in = &byte;
  size_t inLeft = 1, outLeft = sizeof out;
  char* o = reinterpret_cast<char*>(&out);
  if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1)) return U'?';
  return static_cast<char32_t>(out);
}

// The 256 glyphs of code page 437, built once through iconv.
struct GlyphTable {
  char32_t g[256];
  GlyphTable() {
    iconv_t cd = iconv_open("WCHAR_T", "CP437");
    for (int c = 0; c < 256; ++c) g[c] = Convert(cd, static_cast<char>(c));
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    for (int c = 0; c < 32; ++c) g[c] = LowGlyphs[c];
    g[0x7F] = HouseGlyph;
  }
};

const GlyphTable& Table() {
  static const GlyphTable table;
  return table;
}

// The UTF-8 bytes of character `u` (below 10000h, as every glyph is).
std::string Encode(char32_t u) {
  std::string s;
  if (u < 0x80) {
    s += static_cast<char>(u);
  } else if (u < 0x800) {
    s += static_cast<char>(0xC0 | (u >> 6));
    s += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (u >> 12));
    s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (u & 0x3F));
  }
  return s;
}

}  // namespace

char32_t Unicode(uint8_t c) { return Table().g[c]; }

int ToCP437(char32_t u) {
  if (u < 0x80) return static_cast<int>(u);
  for (int c = 0x80; c < 256; ++c)
    if (Table().g[c] == u) return c;
  return -1;
}

std::string Utf8(uint8_t c) { return Encode(Unicode(c)); }

}  // namespace glyphs
