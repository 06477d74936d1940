// The fonts of the PDF: DejaVu Sans Mono Book and Bold, found through
// fontconfig by family name, with the glyph and text of every code-page-437
// byte.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

namespace pdffont {

constexpr const char* Family = "DejaVu Sans Mono";

// One face of the font and what each byte shows in it.
struct Face {
  cairo_font_face_t* face = nullptr;
  unsigned long glyph[256] = {};  // 0: the font has no glyph for the byte
  std::string utf8[256];          // the byte's character as UTF-8
  double advance = 0;             // advance of a character, in ems
  double ascent = 0, descent = 0; // in ems
  double letterTop = 0;           // the ink of the tallest letter or digit above the baseline, in ems
  // The strokes of the box-drawing lines, in ems: the left and right edges
  // of the single and of the double vertical line from the cell's left;
  // the bottom and top edges of the horizontal ones above the baseline.
  double vSingle[2] = {}, vDouble[2] = {}, hSingle[2] = {}, hDouble[2] = {};
};

// Loads the face of `Family` with the given boldness into `f`; on failure
// returns the message for the user (f is then left empty).
std::string Load(bool bold, Face& f);
// Releases the face.
void Release(Face& f);

}  // namespace pdffont
