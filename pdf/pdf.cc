#include "pdf/pdf.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/failure.h"
#include "pdf/pdfbox.h"
#include "pdf/pdffont.h"
#include "pdf/pdflib.h"
#include "pdf/pdfpage.h"
#include "pdf/pdfscan.h"
#include "pdf/pdfseam.h"
#include "units/eng_vmt.h"
#include "units/glyphs.h"
#include "units/pagekit.h"
#include "units/wholefile.h"

namespace pdf {

using pdflib::lib;

namespace {

constexpr double CompressedPitch = 16.66;  // the body pitch when the file sets none
constexpr const char* Title = "Kalvento calendar";
constexpr const char* Creator = "Kalvento";

// The grey of a shade character (0 black, 1 white), or -1 for other bytes.
// A shade is drawn as an even grey cell, its glyph on top in the same grey
// so that the text stays whole.
double ShadeGrey(uint8_t c) {
  switch (static_cast<char>(c)) {
    case pagekit::LightShade: return 0.85;
    case pagekit::Shade: return 0.7;
    case pagekit::DarkShade: return 0.5;
    default: return -1;
  }
}

// True when two positions in points are the same (they are sums of cells).
bool Same(double a, double b) { return std::fabs(a - b) < 1e-6; }

// The glyphs of a page in one face, width and grey, shown in one call.
struct Run {
  bool bold = false;
  double width = 1;  // in body cells
  double grey = 0;
  cairo_scaled_font_t* font = nullptr;
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  std::string utf8;
};

// A rectangle of shade, in points.
struct Shade {
  double x, y, w, h;
  double grey;
};

// Everything a render works with; owns what it holds of cairo and fontconfig.
struct Renderer {
  pdffont::Face faces[2];  // Book, Bold
  cairo_font_options_t* options = nullptr;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  int pageLength = 1;
  double size = 0;   // font size, points
  double cell = 0;   // width of a body cell, points
  double pitch = 0;  // line pitch, points
  double ascent = 0;
  double bodyPitch = CompressedPitch;
  pdfscan::Mode mode;
  // The page being collected.
  std::vector<Run> runs;
  std::vector<Shade> shades;
  pdfseam::Page seams;
  int line = 0;       // line on the page, from 0
  double x = 0;       // position on the line, points from the margin
  bool open = false;  // the page has begun
  int pages = 0;      // pages shown
  std::string error;  // a character the font cannot show

  ~Renderer() {
    for (Run& run : runs) lib.cairo_scaled_font_destroy(run.font);
    if (cr != nullptr) lib.cairo_destroy(cr);
    if (surface != nullptr) lib.cairo_surface_destroy(surface);
    if (options != nullptr) lib.cairo_font_options_destroy(options);
    for (auto& f : faces) pdffont::Release(f);
  }
};

// The print file being read.
struct Source {
  std::FILE* in = nullptr;
  char* line = nullptr;
  std::size_t cap = 0;
  ~Source() {
    if (in != nullptr) std::fclose(in);
    std::free(line);
  }
};

// cairo's output callback: the PDF's bytes into the temporary file.
cairo_status_t WriteChunk(void* closure, const unsigned char* data, unsigned int length) {
  auto& out = *static_cast<wholefile::File*>(closure);
  wholefile::Append(out, std::string_view(reinterpret_cast<const char*>(data), length));
  return out.err == 0 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// Loads the fonts and fits the page of `setup`, widened to `widest` body
// cells when a line is wider, on the setup's paper or else the system's; a
// message when a font is missing.
std::string Prepare(Renderer& r, const PageSetup& setup, double widest, pdfpage::Layout& page) {
  for (int bold = 0; bold < 2; ++bold) {
    std::string message = pdffont::Load(bold != 0, r.faces[bold]);
    if (!message.empty()) return message;
  }
  const pdffont::Face& book = r.faces[0];
  double pitchEm = book.ascent + book.descent;  // lines touch: frames join
  r.pageLength = std::max(setup.pageLength, 1);
  int columns = std::max({setup.pageWidth, 1, static_cast<int>(std::ceil(widest - 1e-9))});
  pdfpage::Paper paper = pdfpage::SystemPaper();
  if (setup.paperWidth > 0 && setup.paperHeight > 0)
    paper = {std::min(setup.paperWidth, setup.paperHeight), std::max(setup.paperWidth, setup.paperHeight)};
  page = pdfpage::Fit(paper, columns, r.pageLength, book.advance, pitchEm);
  r.size = page.fontSize;
  r.cell = book.advance * r.size;
  r.pitch = pitchEm * r.size;
  r.ascent = book.ascent * r.size;
  r.options = lib.cairo_font_options_create();
  lib.cairo_font_options_set_hint_metrics(r.options, CAIRO_HINT_METRICS_OFF);
  lib.cairo_font_options_set_hint_style(r.options, CAIRO_HINT_STYLE_NONE);
  r.seams.faces[0] = &r.faces[0];
  r.seams.faces[1] = &r.faces[1];
  r.seams.size = r.size;
  return "";
}

// The run of `r` for the current face and `width` in `grey`.
Run& RunFor(Renderer& r, double width, double grey) {
  for (Run& run : r.runs) {
    if (run.bold == r.mode.bold && run.width == width && run.grey == grey) return run;
  }
  Run run;
  run.bold = r.mode.bold;
  run.width = width;
  run.grey = grey;
  cairo_matrix_t m, identity;
  lib.cairo_matrix_init_scale(&m, r.size * width, r.size);
  lib.cairo_matrix_init_identity(&identity);
  run.font = lib.cairo_scaled_font_create(r.faces[run.bold].face, &m, &identity, r.options);
  r.runs.push_back(std::move(run));
  return r.runs.back();
}

// Fills the shade cells of the page, those of one grey as one path, so
// that neighbouring cells join without seams; a cell under one of the same
// width on the line before lengthens it.
void FillShades(Renderer& r) {
  std::sort(r.shades.begin(), r.shades.end(), [](const Shade& a, const Shade& b) {
    return std::tie(a.grey, a.x, a.w, a.y) < std::tie(b.grey, b.x, b.w, b.y);
  });
  for (std::size_t i = 0; i < r.shades.size();) {
    double grey = r.shades[i].grey;
    for (; i < r.shades.size() && r.shades[i].grey == grey; ++i) {
      Shade s = r.shades[i];
      while (i + 1 < r.shades.size() && r.shades[i + 1].grey == grey && Same(r.shades[i + 1].x, s.x) &&
             Same(r.shades[i + 1].w, s.w) && Same(r.shades[i + 1].y, s.y + s.h)) {
        s.h += r.shades[++i].h;
      }
      lib.cairo_rectangle(r.cr, s.x, s.y, s.w, s.h);
    }
    lib.cairo_set_source_rgb(r.cr, grey, grey, grey);
    lib.cairo_fill(r.cr);
  }
  r.shades.clear();
}

// Shows the glyphs of the page, each run in one call.
void ShowRuns(Renderer& r) {
  for (Run& run : r.runs) {
    if (run.glyphs.empty()) continue;
    lib.cairo_set_scaled_font(r.cr, run.font);
    lib.cairo_set_source_rgb(r.cr, run.grey, run.grey, run.grey);
    lib.cairo_show_text_glyphs(r.cr, run.utf8.data(), static_cast<int>(run.utf8.size()), run.glyphs.data(),
                           static_cast<int>(run.glyphs.size()), run.clusters.data(),
                           static_cast<int>(run.clusters.size()), cairo_text_cluster_flags_t{});
    run.glyphs.clear();
    run.clusters.clear();
    run.utf8.clear();
  }
}

// Shows the collected page and starts the next one; a pending signal ends
// the run here.
void ShowPage(Renderer& r) {
  FillShades(r);
  ShowRuns(r);
  for (const pdfseam::Rect& s : r.seams.rects) lib.cairo_rectangle(r.cr, s.x, s.y, s.w, s.h);
  lib.cairo_set_source_rgb(r.cr, 0, 0, 0);
  lib.cairo_fill(r.cr);
  pdfseam::Clear(r.seams);
  lib.cairo_show_page(r.cr);
  ++r.pages;
  r.line = 0;
  r.open = false;
  eng_vmt::FailOnSignal();
}

// Adds the shade cell at x..x+w of the current line, joined to the one
// before it on the line when that has the same grey.
void AddShade(Renderer& r, double x, double w, double grey) {
  double y = pdfpage::MarginPt + r.line * r.pitch;
  if (!r.shades.empty()) {
    Shade& last = r.shades.back();
    if (Same(last.y, y) && last.grey == grey && Same(last.x + last.w, x)) {
      last.w += w;
      return;
    }
  }
  r.shades.push_back({x, y, w, r.pitch, grey});
}

// Prints the character `c` at the current position and moves on.
void Put(Renderer& r, uint8_t c) {
  double width = pdfscan::CellWidth(r.mode, r.bodyPitch);
  double w = r.cell * width;
  const pdffont::Face& face = r.faces[r.mode.bold];
  r.open = true;
  if (face.utf8[c] != " ") {
    if (face.glyph[c] == 0 && r.error.empty()) {
      r.error = std::string(pdffont::Family) + " cannot show the character " + face.utf8[c];
    }
    double x = pdfpage::MarginPt + r.x, baseline = pdfpage::MarginPt + r.line * r.pitch + r.ascent;
    double grey = ShadeGrey(c);
    if (grey >= 0) AddShade(r, x, w, grey);
    pdfbox::Arms arms = pdfbox::ArmsOf(c);
    if (arms.any()) pdfseam::Add(r.seams, {x, w, r.mode.bold, arms}, baseline);
    Run& run = RunFor(r, width, grey >= 0 ? grey : 0);
    run.glyphs.push_back({face.glyph[c], x, baseline});
    run.clusters.push_back({static_cast<int>(face.utf8[c].size()), 1});
    run.utf8 += face.utf8[c];
  }
  r.x += w;
}

// Ends the current line; a full page is shown.
void EndLine(Renderer& r) {
  r.open = true;
  r.x = 0;
  pdfseam::EndLine(r.seams, pdfpage::MarginPt + r.line * r.pitch);
  if (++r.line >= r.pageLength) ShowPage(r);
}

// Applies the escape sequence at text[i] (ESC) of a line to `mode`; the
// bytes it takes, never the line feed that ends the line.
std::size_t Escape(std::string_view text, std::size_t i, pdfscan::Mode& mode) {
  std::string_view rest = text.substr(i);
  if (rest.back() == '\n') rest.remove_suffix(1);
  std::size_t n = pdfscan::SequenceLength(rest);
  pdfscan::Apply(rest.substr(0, n), mode);
  return n;
}

// Prints one line of the file (its line feed included, if it has one):
// escape sequences change the print mode, a carriage return goes back to
// the start of the line, a form feed ends a begun page.
void PrintLine(Renderer& r, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<uint8_t>(text[i]);
    if (c == pdfscan::Esc) {
      i += Escape(text, i, r.mode);
      continue;
    }
    ++i;
    if (c == '\n') EndLine(r);
    else if (c == '\r') r.x = 0;
    else if (c == '\f') {
      if (r.open) ShowPage(r);
    } else Put(r, c);
  }
}

// The PCL pitch in force at the end of `firstLine`, else the compressed one:
// the pitch of the body text, which the titles' pitch is measured against.
double BodyPitch(std::string_view firstLine) {
  pdfscan::Mode mode;
  for (std::size_t i = firstLine.find(pdfscan::Esc); i != std::string_view::npos;
       i = firstLine.find(pdfscan::Esc, i)) {
    std::size_t n = pdfscan::SequenceLength(firstLine.substr(i));
    pdfscan::Apply(firstLine.substr(i, n), mode);
    i += n;
  }
  return mode.pitch > 0 ? mode.pitch : CompressedPitch;
}

// Reads `s` once before it is printed: the body pitch of `r` from its first
// line, and in `widest` the width of its widest line in body cells, to the
// end of its last glyph that is not blank (a title in wide print can be
// wider than the page width). Then goes back to its start; false on a read
// error.
bool Measure(Renderer& r, Source& s, double& widest) {
  pdfscan::Mode mode;
  double x = 0;
  bool first = true;
  ssize_t n;
  while ((n = ::getline(&s.line, &s.cap, s.in)) > 0) {
    std::string_view text(s.line, static_cast<std::size_t>(n));
    if (first) r.bodyPitch = BodyPitch(text);
    first = false;
    for (std::size_t i = 0; i < text.size();) {
      auto c = static_cast<uint8_t>(text[i]);
      if (c == pdfscan::Esc) {
        i += Escape(text, i, mode);
        continue;
      }
      ++i;
      if (c == '\n' || c == '\r') {
        x = 0;
      } else if (c != '\f') {
        x += pdfscan::CellWidth(mode, r.bodyPitch);
        if (glyphs::Unicode(c) != U' ') widest = std::max(widest, x);
      }
    }
  }
  return !std::ferror(s.in) && std::fseek(s.in, 0, SEEK_SET) == 0;
}

// Prints every line of `s` into the PDF; false on a read error.
bool PrintFile(Renderer& r, Source& s) {
  ssize_t n;
  while ((n = ::getline(&s.line, &s.cap, s.in)) > 0) PrintLine(r, std::string_view(s.line, static_cast<std::size_t>(n)));
  if (std::ferror(s.in)) return false;
  if (r.open || r.pages == 0) ShowPage(r);  // a PDF has at least one page
  return true;
}

}  // namespace

failure::Status Render(const std::string& source, const std::string& target, const PageSetup& setup) {
  wholefile::File out;  // outlives the surface, which writes into it to the end
  Renderer r;
  Source s;
  s.in = std::fopen(source.c_str(), "rb");
  if (s.in == nullptr) return {failure::IoCode(errno, failure::Io::Open), ""};
  double widest = 0;
  if (!Measure(r, s, widest)) return {failure::DiskReadError, ""};
  pdfpage::Layout page;
  if (std::string message = Prepare(r, setup, widest, page); !message.empty()) {
    return {failure::PrinterNotReady, message};
  }
  if (int err = wholefile::Create(target, out)) return {failure::IoCode(err, failure::Io::Create), ""};

  r.surface = lib.cairo_pdf_surface_create_for_stream(WriteChunk, &out, page.width, page.height);
  lib.cairo_pdf_surface_set_metadata(r.surface, CAIRO_PDF_METADATA_TITLE, Title);
  lib.cairo_pdf_surface_set_metadata(r.surface, CAIRO_PDF_METADATA_CREATOR, Creator);
  r.cr = lib.cairo_create(r.surface);
  bool read = PrintFile(r, s);
  lib.cairo_surface_finish(r.surface);
  cairo_status_t status = lib.cairo_surface_status(r.surface);
  if (!read) return {failure::DiskReadError, ""};
  if (!r.error.empty()) return {failure::PrinterNotReady, r.error};
  if (out.err != 0) return {failure::IoCode(out.err, failure::Io::Write), ""};
  if (status == CAIRO_STATUS_NO_MEMORY) return {failure::HeapOverflow, ""};
  if (status != CAIRO_STATUS_SUCCESS) {
    return {failure::PrinterNotReady, std::string("PDF not made: ") + lib.cairo_status_to_string(status)};
  }
  failure::Io call;
  if (int err = wholefile::Commit(out, call)) return {failure::IoCode(err, call), ""};
  return {};
}

}  // namespace pdf
