#include "pdf/pdf.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/failure.h"
#include "base/target.h"
#include "pdf/pdfbox.h"
#include "pdf/pdffont.h"
#include "pdf/pdflib.h"
#include "pdf/pdfpage.h"
#include "pdf/pdfscan.h"
#include "pdf/pdfseam.h"
#include "units/glyphs.h"
#include "units/interrupt.h"
#include "units/pagekit.h"

namespace pdf {

using pdflib::lib;

namespace {

constexpr double CompressedPitch = 16.66;  // the body pitch when the file sets none
constexpr const char* Title = "Kalvento calendar";
constexpr const char* Creator = "Kalvento";
// The smallest type a page is set in: a page that would need smaller type
// to hold its widest line cannot be read and is refused.
constexpr double MinFontSize = 1;
// Bytes of the print file read between two looks for a signal.
constexpr std::size_t PollBytes = 1 << 14;
// Scaled fonts a page keeps at most: when a page needs more (a print file
// that changes the pitch at every character), what it has collected is
// shown and they are let go.
constexpr std::size_t RunCap = 64;
// The line pitch in ems: a line as high as the type's body, as a printer's
// (12-point type at six lines an inch). Letters and their descenders fit
// it; accents over capitals and the frame characters reach beyond it, the
// frames so that their lines join.
constexpr double PitchEm = 1;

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

// True when byte `c` prints nothing.
bool Blank(uint8_t c) { return glyphs::Unicode(c) == U' '; }

// What tells the runs of a page apart: face, cell width (in body cells)
// and grey.
struct RunKey {
  bool bold = false;
  double width = 1;
  double grey = 0;
  bool operator<(const RunKey& o) const { return std::tie(bold, width, grey) < std::tie(o.bold, o.width, o.grey); }
};

// The glyphs of a page in one face, width and grey, shown in one call.
struct Run {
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
// It reads the print file twice through the same steps: first to measure
// the widest line of every page (`measure`), then to draw.
struct Renderer {
  pdffont::Face faces[2];  // Book, Bold
  cairo_font_options_t* options = nullptr;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  int pageLength = 1;
  double bodyPitch = CompressedPitch;
  bool measure = true;
  std::vector<double> widest;              // of each page, in body cells (measured)
  std::vector<pdfpage::Layout> layouts;    // of each page
  pdfscan::Mode mode;
  // The page being collected.
  pdfpage::Layout page;
  double cell = 0;    // width of a body cell, points
  double pitch = 0;   // line pitch, points
  double ascent = 0;  // from the top of a line to its baseline (under the tallest letter), points
  std::map<RunKey, Run> runs;
  std::vector<Shade> shades;
  pdfseam::Page seams;
  int line = 0;          // line on the page, from 0
  double x = 0;          // position on the line, body cells from the left
  bool open = false;     // the page has begun
  std::size_t pages = 0; // pages shown (measured)
  std::size_t read = 0;  // bytes of the print file read on this pass
  std::string error;     // a character the font cannot show

  ~Renderer() {
    for (auto& [key, run] : runs) lib.cairo_scaled_font_destroy(run.font);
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
  int err = 0;  // errno of a read that failed
  ~Source() {
    if (in != nullptr) std::fclose(in);
    std::free(line);
  }
};

// Where cairo's output goes: the sink and the errno of its first failed
// write.
struct Output {
  target::Sink* sink = nullptr;
  int err = 0;
};

// cairo's output callback: the PDF's bytes into the sink.
cairo_status_t WriteChunk(void* closure, const unsigned char* data, unsigned int length) {
  auto& out = *static_cast<Output*>(closure);
  try {
    if (out.err == 0)
      out.err = target::Write(*out.sink, std::string_view(reinterpret_cast<const char*>(data), length));
  } catch (const std::bad_alloc&) {
    return CAIRO_STATUS_NO_MEMORY;  // never through cairo's own frames
  }
  return out.err == 0 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// The next line of `s` (its line feed included, if it has one); false at
// the end of the file or when the read fails (s.err tells: a line too long
// for the memory is ENOMEM, which getline reports without the stream's
// error flag).
bool NextLine(Source& s, std::string_view& text) {
  errno = 0;
  ssize_t n = ::getline(&s.line, &s.cap, s.in);
  if (n > 0) {
    text = std::string_view(s.line, static_cast<std::size_t>(n));
    return true;
  }
  if (!std::feof(s.in)) s.err = errno != 0 ? errno : EIO;
  return false;
}


// Takes the layout of the page about to begin, sizing the PDF's page to it
// (before anything is drawn on it).
void StartPage(Renderer& r) {
  if (r.measure || r.pages >= r.layouts.size()) return;
  r.page = r.layouts[r.pages];
  const pdffont::Face& book = r.faces[0];
  r.cell = book.advance * r.page.fontSize;
  r.pitch = PitchEm * r.page.fontSize;
  r.ascent = book.letterTop * r.page.fontSize;
  r.seams.size = r.page.fontSize;
  if (r.surface != nullptr) lib.cairo_pdf_surface_set_size(r.surface, r.page.width, r.page.height);
}

// Why page `page` of `columns` by `lines` fits on `paper` at no readable
// type size: its length, its width, both alone, or only the two together.
std::string TooLarge(std::size_t page, const pdfpage::Paper& paper, double columns, int lines,
                     double advance) {
  auto fits = [&](double c, int l) {
    return pdfpage::Fit(paper, c, l, advance, PitchEm).fontSize >= MinFontSize;
  };
  const bool wide = !fits(columns, 1), tall = !fits(1, lines);
  const std::string where = "Page " + std::to_string(page) + " of the print file ";
  const std::string length = std::to_string(lines) + " lines long";
  char width[64];
  std::snprintf(width, sizeof width, "a line %.0f columns wide", columns);
  if (tall && wide) return where + "is " + length + " and has " + width + ": too long and too wide for the paper";
  if (tall) return where + "is " + length + ": too long for the paper";
  if (wide) return where + "has " + width + ": too wide for the paper";
  return where + "is " + length + " with " + width + ": too large for the paper";
}

// Loads the fonts and lays out every page measured: `setup`'s page,
// widened to the page's widest line, on the system's paper. A message when a
// font is missing (then *code is PrinterNotReady) or a page is too wide for
// any type on the paper (RangeCheck).
std::string Prepare(Renderer& r, const PageSetup& setup, int& code) {
  code = failure::PrinterNotReady;
  for (int bold = 0; bold < 2; ++bold) {
    std::string message = pdffont::Load(bold != 0, r.faces[bold]);
    if (!message.empty()) return message;
  }
  const pdffont::Face& book = r.faces[0];
  pdfpage::Paper paper = pdfpage::SystemPaper();
  if (setup.paperWidth > 0 && setup.paperHeight > 0)
    paper = {std::min(setup.paperWidth, setup.paperHeight), std::max(setup.paperWidth, setup.paperHeight)};
  r.layouts.reserve(r.widest.size());
  for (std::size_t i = 0; i < r.widest.size(); ++i) {
    double columns = std::max({static_cast<double>(setup.pageWidth), 1.0, std::ceil(r.widest[i] - 1e-9)});
    pdfpage::Layout layout = pdfpage::Fit(paper, columns, r.pageLength, book.advance, PitchEm);
    if (!(layout.fontSize >= MinFontSize)) {
      code = failure::RangeCheck;
      return TooLarge(i + 1, paper, columns, r.pageLength, book.advance);
    }
    r.layouts.push_back(layout);
  }
  r.options = lib.cairo_font_options_create();
  lib.cairo_font_options_set_hint_metrics(r.options, CAIRO_HINT_METRICS_OFF);
  lib.cairo_font_options_set_hint_style(r.options, CAIRO_HINT_STYLE_NONE);
  r.seams.faces[0] = &r.faces[0];
  r.seams.faces[1] = &r.faces[1];
  return "";
}

// The run of `r` for the current face and `width` in `grey`.
Run& RunFor(Renderer& r, double width, double grey) {
  RunKey key{r.mode.bold, width, grey};
  auto it = r.runs.find(key);
  if (it != r.runs.end()) return it->second;
  Run run;
  cairo_matrix_t m, identity;
  lib.cairo_matrix_init_scale(&m, r.page.fontSize * width, r.page.fontSize);
  lib.cairo_matrix_init_identity(&identity);
  run.font = lib.cairo_scaled_font_create(r.faces[key.bold].face, &m, &identity, r.options);
  return r.runs.emplace(key, std::move(run)).first->second;
}

// Shows the glyphs of `run`.
void ShowRun(Renderer& r, const RunKey& key, const Run& run) {
  if (run.glyphs.empty()) return;
  lib.cairo_set_scaled_font(r.cr, run.font);
  lib.cairo_set_source_rgb(r.cr, key.grey, key.grey, key.grey);
  lib.cairo_show_text_glyphs(r.cr, run.utf8.data(), static_cast<int>(run.utf8.size()), run.glyphs.data(),
                             static_cast<int>(run.glyphs.size()), run.clusters.data(),
                             static_cast<int>(run.clusters.size()), cairo_text_cluster_flags_t{});
}

// Fills the shade cells collected, those of one grey as one path, so that
// neighbouring cells join without seams (a cell under one of the same width
// on the line before lengthens it), and shows the shade glyphs of that grey
// inside them: a glyph taller than its line stays in its cell.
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
    lib.cairo_fill_preserve(r.cr);
    lib.cairo_clip(r.cr);
    for (const auto& [key, run] : r.runs) {
      if (key.grey == grey) ShowRun(r, key, run);
    }
    lib.cairo_reset_clip(r.cr);
  }
  r.shades.clear();
}

// Draws what the page has collected and lets its scaled fonts go.
void Flush(Renderer& r) {
  FillShades(r);
  for (const auto& [key, run] : r.runs) {
    if (key.grey == 0) ShowRun(r, key, run);
  }
  for (auto& [key, run] : r.runs) lib.cairo_scaled_font_destroy(run.font);
  r.runs.clear();
}

// Ends the page: measured, or drawn and shown; then starts the next one.
// A pending signal ends the run here.
void ShowPage(Renderer& r) {
  if (!r.measure) {
    Flush(r);
    for (const pdfseam::Rect& s : r.seams.rects) lib.cairo_rectangle(r.cr, s.x, s.y, s.w, s.h);
    lib.cairo_set_source_rgb(r.cr, 0, 0, 0);
    lib.cairo_fill(r.cr);
    pdfseam::Clear(r.seams);
    lib.cairo_show_page(r.cr);
  } else if (r.widest.size() <= r.pages) {
    r.widest.push_back(0);
  }
  ++r.pages;
  r.line = 0;
  r.open = false;
  StartPage(r);
  interrupt::FailOnSignal();
}

// Adds the shade cell at x..x+w of the current line, joined to the one
// before it on the line when that has the same grey.
void AddShade(Renderer& r, double x, double w, double grey) {
  double y = r.page.top + r.line * r.pitch;
  if (!r.shades.empty()) {
    Shade& last = r.shades.back();
    if (Same(last.y, y) && last.grey == grey && Same(last.x + last.w, x)) {
      last.w += w;
      return;
    }
  }
  r.shades.push_back({x, y, w, r.pitch, grey});
}

// Notes the end of a character that is not blank in the page's width.
void MeasureGlyph(Renderer& r, double end) {
  if (r.widest.size() <= r.pages) r.widest.push_back(0);
  r.widest[r.pages] = std::max(r.widest[r.pages], end);
}

// Draws the character `c` at the current position, whose cell is `width`
// body cells wide.
void Draw(Renderer& r, uint8_t c, double width) {
  const pdffont::Face& face = r.faces[r.mode.bold];
  if (face.glyph[c] == 0 && r.error.empty()) {
    r.error = std::string(pdffont::Family) + " cannot show the character " + face.utf8[c];
  }
  double x = r.page.left + r.x * r.cell, w = width * r.cell;
  double baseline = r.page.top + r.line * r.pitch + r.ascent;
  double grey = ShadeGrey(c);
  if (grey >= 0) AddShade(r, x, w, grey);
  pdfbox::Arms arms = pdfbox::ArmsOf(c);
  if (arms.any()) pdfseam::Add(r.seams, {x, w, r.mode.bold, arms}, baseline);
  if (r.runs.size() >= RunCap && r.runs.find({r.mode.bold, width, grey >= 0 ? grey : 0}) == r.runs.end()) {
    Flush(r);
  }
  Run& run = RunFor(r, width, grey >= 0 ? grey : 0);
  run.glyphs.push_back({face.glyph[c], x, baseline});
  run.clusters.push_back({static_cast<int>(face.utf8[c].size()), 1});
  run.utf8 += face.utf8[c];
}

// Prints (or measures) the character `c` at the current position and moves on.
void Put(Renderer& r, uint8_t c) {
  double width = pdfscan::CellWidth(r.mode, r.bodyPitch);
  r.open = true;
  if (!Blank(c)) {
    if (r.measure) MeasureGlyph(r, r.x + width);
    else Draw(r, c, width);
  }
  r.x += width;
}

// Moves to the next multiple of eight columns, as a printer's tab does.
void Tab(Renderer& r) {
  r.open = true;
  r.x = (std::floor(r.x / 8 + 1e-9) + 1) * 8;
}

// Ends the current line; a full page is shown.
void EndLine(Renderer& r) {
  r.open = true;
  r.x = 0;
  if (!r.measure) pdfseam::EndLine(r.seams, r.page.top + r.line * r.pitch);
  if (++r.line >= r.pageLength) ShowPage(r);
}

// True for Epson's one-byte pitch controls, condensed print on and off
// (SI, DC2): they set the pitch of the body text, which every cell here
// is measured in, and print nothing.
bool EpsonPitch(uint8_t c) { return c == 0x0F || c == 0x12; }

// Prints one line of the file (its line feed included, if it has one):
// escape sequences change the print mode, a carriage return goes back to
// the start of the line, a tab to the next tab stop, a form feed ends a
// begun page. A pending signal ends the run within PollBytes bytes.
void PrintLine(Renderer& r, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t from = i;
    auto c = static_cast<uint8_t>(text[i]);
    if (c == pdfscan::Esc) {
      i += pdfscan::ApplyAt(text, i, r.mode);
    } else {
      ++i;
      if (c == '\n') EndLine(r);
      else if (c == '\r') r.x = 0;
      else if (c == '\t') Tab(r);
      else if (c == '\f') {
        if (r.open) ShowPage(r);
      } else if (!EpsonPitch(c)) Put(r, c);
    }
    if ((r.read + i) / PollBytes != (r.read + from) / PollBytes) interrupt::FailOnSignal();
  }
  r.read += text.size();
}

// The PCL pitch in force at the end of `firstLine`, else the compressed one:
// the pitch of the body text, which the titles' pitch is measured against.
double BodyPitch(std::string_view firstLine) {
  pdfscan::Mode mode;
  for (std::size_t i = firstLine.find(pdfscan::Esc); i != std::string_view::npos;
       i = firstLine.find(pdfscan::Esc, i))
    i += pdfscan::ApplyAt(firstLine, i, mode);
  return mode.pitch > 0 ? mode.pitch : CompressedPitch;
}

// Goes through every line of `s` from where it stands, then ends the last
// page (a PDF has at least one); false when a read fails.
bool PrintFile(Renderer& r, Source& s) {
  std::string_view text;
  while (NextLine(s, text)) PrintLine(r, text);
  if (s.err != 0) return false;
  if (r.open || r.pages == 0) ShowPage(r);
  return true;
}

// Reads `s` once before it is printed: the body pitch of `r` from its first
// line, and the width of each page's widest line in body cells, to the end
// of its last glyph that is not blank (a title in wide print can be wider
// than the page width). Then goes back to its start, ready to print; false
// when a read fails.
bool Measure(Renderer& r, Source& s) {
  std::string_view first;
  if (NextLine(s, first)) {
    r.bodyPitch = BodyPitch(first);
    PrintLine(r, first);
  }
  if (s.err != 0 || !PrintFile(r, s)) return false;
  if (std::fseek(s.in, 0, SEEK_SET) != 0) {
    s.err = errno;
    return false;
  }
  r.measure = false;
  r.mode = {};
  r.line = 0;
  r.x = 0;
  r.open = false;
  r.pages = 0;
  r.read = 0;
  return true;
}

// A render that ran out of memory making `target`.
failure::Status OutOfMemory(const std::string& target) {
  return {failure::HeapOverflow, "out of memory making " + target};
}

// Render, with the failures of memory as results.
failure::Status RenderFile(const std::string& source, target::Sink& sink, const PageSetup& setup) {
  Output out{&sink};  // outlives the surface, which writes into it to the end
  const std::string& target = sink.name;
  Renderer r;
  Source s;
  s.in = std::fopen(source.c_str(), "rb");
  if (s.in == nullptr) {
    int err = errno;
    return failure::IoFailure(err, failure::Io::Open, "cannot read " + source);
  }
  r.pageLength = std::max(setup.pageLength, 1);
  if (!Measure(r, s)) return failure::IoFailure(s.err, failure::Io::Read, "cannot read " + source);
  int code = 0;
  if (std::string message = Prepare(r, setup, code); !message.empty()) return {code, message};

  StartPage(r);
  r.surface = lib.cairo_pdf_surface_create_for_stream(WriteChunk, &out, r.page.width, r.page.height);
  lib.cairo_pdf_surface_set_metadata(r.surface, CAIRO_PDF_METADATA_TITLE, Title);
  lib.cairo_pdf_surface_set_metadata(r.surface, CAIRO_PDF_METADATA_CREATOR, Creator);
  r.cr = lib.cairo_create(r.surface);
  bool read = PrintFile(r, s);
  lib.cairo_surface_finish(r.surface);
  cairo_status_t status = lib.cairo_surface_status(r.surface);
  if (!read) return failure::IoFailure(s.err, failure::Io::Read, "cannot read " + source);
  if (!r.error.empty()) return {failure::PrinterNotReady, r.error};
  if (out.err != 0) return target::WriteFailure(sink, out.err);
  if (status == CAIRO_STATUS_NO_MEMORY) return OutOfMemory(target);
  if (status != CAIRO_STATUS_SUCCESS) {
    return {failure::PrinterNotReady, std::string("PDF not made: ") + lib.cairo_status_to_string(status)};
  }
  return {};
}

}  // namespace

failure::Status Render(const std::string& source, target::Sink& out, const PageSetup& setup) {
  try {
    return RenderFile(source, out, setup);
  } catch (const std::bad_alloc&) {
    return OutOfMemory(out.name);
  }
}

failure::Status Render(const std::string& source, const std::string& path, const PageSetup& setup) {
  target::Sink out;
  failure::Status made = target::Open(path, out);
  if (made.code == 0) made = Render(source, out, setup);
  if (made.code == 0) return target::Commit(out);
  target::Abandon(out);
  return made;
}

}  // namespace pdf
