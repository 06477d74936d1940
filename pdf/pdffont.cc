#include "pdf/pdffont.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "pdf/pdflib.h"
#include "units/glyphs.h"
#include "units/pagekit.h"

namespace pdffont {

using pdflib::lib;

namespace {

// True when the matched pattern `m` is a face of `Family` of the asked weight.
bool IsWanted(FcPattern* m, bool bold) {
  bool family = false;
  FcChar8* name = nullptr;
  for (int i = 0; lib.FcPatternGetString(m, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (std::strcmp(reinterpret_cast<const char*>(name), Family) == 0) family = true;
  }
  int weight = 0, slant = 0;
  if (lib.FcPatternGetInteger(m, FC_WEIGHT, 0, &weight) != FcResultMatch) return false;
  if (lib.FcPatternGetInteger(m, FC_SLANT, 0, &slant) == FcResultMatch && slant != FC_SLANT_ROMAN) return false;
  bool weightOk = bold ? weight >= FC_WEIGHT_BOLD : weight >= FC_WEIGHT_BOOK && weight < FC_WEIGHT_DEMIBOLD;
  return family && weightOk;
}

// The fontconfig match of `Family` at the asked weight, or null when the
// machine has no such face. The caller destroys it.
FcPattern* Match(bool bold) {
  FcPattern* p = lib.FcPatternCreate();
  lib.FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(Family));
  lib.FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_BOOK);
  lib.FcPatternAddInteger(p, FC_SLANT, FC_SLANT_ROMAN);
  lib.FcPatternAddBool(p, FC_SCALABLE, FcTrue);
  lib.FcConfigSubstitute(nullptr, p, FcMatchPattern);
  lib.FcDefaultSubstitute(p);
  FcResult result;
  FcPattern* m = lib.FcFontMatch(nullptr, p, &result);
  lib.FcPatternDestroy(p);
  if (m != nullptr && !IsWanted(m, bold)) {
    lib.FcPatternDestroy(m);
    m = nullptr;
  }
  return m;
}

// The ink of the line character `utf8` across its line: left and right
// edges when `vertical`, else bottom and top above the baseline.
void MeasureLine(cairo_scaled_font_t* sf, const std::string& utf8, double* edges, bool vertical) {
  cairo_text_extents_t e;
  lib.cairo_scaled_font_text_extents(sf, utf8.c_str(), &e);
  edges[0] = vertical ? e.x_bearing : -(e.y_bearing + e.height);
  edges[1] = vertical ? e.x_bearing + e.width : -e.y_bearing;
}

// The ink of the tallest ASCII letter or digit above the baseline.
double LetterTop(cairo_scaled_font_t* sf) {
  double top = 0;
  for (char c = '0'; c <= 'z'; ++c) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) continue;
    const char text[] = {c, 0};
    cairo_text_extents_t e;
    lib.cairo_scaled_font_text_extents(sf, text, &e);
    top = std::max(top, -e.y_bearing);
  }
  return top;
}

// Fills the glyphs, texts and metrics of `f` from its face.
void Measure(Face& f) {
  constexpr double Em = 1000;  // measured large, so nothing rounds
  cairo_matrix_t size, identity;
  lib.cairo_matrix_init_scale(&size, Em, Em);
  lib.cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = lib.cairo_font_options_create();
  lib.cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  lib.cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_scaled_font_t* sf = lib.cairo_scaled_font_create(f.face, &size, &identity, options);
  cairo_font_extents_t fe;
  lib.cairo_scaled_font_extents(sf, &fe);
  f.ascent = fe.ascent / Em;
  f.descent = fe.descent / Em;
  f.advance = fe.max_x_advance / Em;
  f.letterTop = LetterTop(sf) / Em;
  for (int c = 0; c < 256; ++c) {
    f.utf8[c] = glyphs::Utf8(static_cast<uint8_t>(c));
    cairo_glyph_t* glyphs = nullptr;
    int n = 0;
    if (lib.cairo_scaled_font_text_to_glyphs(sf, 0, 0, f.utf8[c].c_str(), static_cast<int>(f.utf8[c].size()),
                                         &glyphs, &n, nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
        n == 1) {
      f.glyph[c] = glyphs[0].index;
    }
    lib.cairo_glyph_free(glyphs);
  }
  MeasureLine(sf, f.utf8[static_cast<uint8_t>(pagekit::Vertical)], f.vSingle, true);
  MeasureLine(sf, f.utf8[static_cast<uint8_t>(pagekit::DoubleVertical)], f.vDouble, true);
  MeasureLine(sf, f.utf8[static_cast<uint8_t>(pagekit::Horizontal)], f.hSingle, false);
  MeasureLine(sf, f.utf8[static_cast<uint8_t>(pagekit::DoubleHorizontal)], f.hDouble, false);
  for (double* edges : {f.vSingle, f.vDouble, f.hSingle, f.hDouble}) {
    edges[0] /= Em;
    edges[1] /= Em;
  }
  lib.cairo_scaled_font_destroy(sf);
  lib.cairo_font_options_destroy(options);
}

}  // namespace

std::string Load(bool bold, Face& f) {
  f = Face{};
  if (const std::string& why = pdflib::Load(); !why.empty()) return why;
  FcPattern* m = Match(bold);
  if (m == nullptr) {
    return std::string("Font ") + Family + (bold ? " Bold" : "") +
           " not found (Debian package fonts-dejavu-core)";
  }
  f.face = lib.cairo_ft_font_face_create_for_pattern(m);
  lib.FcPatternDestroy(m);
  Measure(f);
  return "";
}

void Release(Face& f) {
  if (f.face != nullptr) lib.cairo_font_face_destroy(f.face);
  f.face = nullptr;
}

}  // namespace pdffont
