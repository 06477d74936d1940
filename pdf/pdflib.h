// cairo, fontconfig and libpaper for the PDF renderer, loaded on first use
// so that a run that makes no PDF never loads them and what they pull in.
// Only the PDF renderer sees these libraries.
#pragma once

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <paper.h>

#include <string>

namespace pdflib {

// The functions the renderer calls, by library.
#define KV_CAIRO_FUNCTIONS(X)                                                                 \
  X(cairo_clip) X(cairo_create) X(cairo_destroy) X(cairo_fill) X(cairo_fill_preserve)         \
  X(cairo_font_face_destroy)                                                                  \
  X(cairo_font_options_create) X(cairo_font_options_destroy)                                  \
  X(cairo_font_options_set_hint_metrics) X(cairo_font_options_set_hint_style)                 \
  X(cairo_ft_font_face_create_for_pattern) X(cairo_glyph_free) X(cairo_matrix_init_identity)  \
  X(cairo_matrix_init_scale) X(cairo_pdf_surface_create_for_stream)                           \
  X(cairo_pdf_surface_set_metadata) X(cairo_pdf_surface_set_size) X(cairo_rectangle)          \
  X(cairo_reset_clip) X(cairo_scaled_font_create)                                             \
  X(cairo_scaled_font_destroy) X(cairo_scaled_font_extents) X(cairo_scaled_font_text_extents) \
  X(cairo_scaled_font_text_to_glyphs) X(cairo_set_scaled_font) X(cairo_set_source_rgb)        \
  X(cairo_show_page) X(cairo_show_text_glyphs) X(cairo_status_to_string)                      \
  X(cairo_surface_destroy) X(cairo_surface_finish) X(cairo_surface_status)
#define KV_FONTCONFIG_FUNCTIONS(X)                                                       \
  X(FcConfigSubstitute) X(FcDefaultSubstitute) X(FcFontMatch) X(FcPatternAddBool)        \
  X(FcPatternAddInteger) X(FcPatternAddString) X(FcPatternCreate) X(FcPatternDestroy)    \
  X(FcPatternGetInteger) X(FcPatternGetString)
#define KV_PAPER_FUNCTIONS(X)                                                            \
  X(defaultpapername) X(paperdone) X(paperinfo) X(paperinit) X(paperpsheight)            \
  X(paperpswidth) X(systempapername)

// One pointer for each function, of that function's type.
struct Api {
#define KV_PDF_ENTRY(name) decltype(&::name) name = nullptr;
  KV_CAIRO_FUNCTIONS(KV_PDF_ENTRY)
  KV_FONTCONFIG_FUNCTIONS(KV_PDF_ENTRY)
  KV_PAPER_FUNCTIONS(KV_PDF_ENTRY)
#undef KV_PDF_ENTRY
};

// The loaded functions; to be used only once Load has succeeded. Global:
// the libraries are loaded once for the process.
extern Api lib;

// Loads the three libraries once; empty when `lib` is ready, else the
// reason it is not (a library or one of its functions cannot be found).
const std::string& Load();
// Loads libpaper alone once, for what needs only the paper (an HTML page's
// sheet): its functions of `lib` are ready when empty, else why not.
const std::string& LoadPaper();

}  // namespace pdflib
