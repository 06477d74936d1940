#include "kalvento/pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <tuple>
#include <vector>

#include "kalvento/pdfbox.h"
#include "kalvento/pdffont.h"
#include "kalvento/pdfpage.h"
#include "kalvento/pdfscan.h"
#include "units/eng_vmt.h"

namespace pdf {

namespace {

constexpr double CompressedPitch = 16.66;  // the body pitch when the file sets none
constexpr const char* Title = "Kalvento calendar";
constexpr const char* Creator = "Kalvento";

// The grey of a shade character (0 black, 1 white), or -1 for other bytes.
// The shades are drawn as even grey cells, the glyph on top in the same grey
// so that the text stays whole.
double ShadeGrey(uint8_t c) {
  switch (c) {
    case 0xB0: return 0.85;
    case 0xB1: return 0.7;
    case 0xB2: return 0.5;
    default: return -1;
  }
}

// The PDF being written: a temporary file beside the target, removed
// unless it is renamed to the target.
struct TempFile {
  std::string path;
  int fd = -1;
  std::string buf;  // bytes not yet written
  int err = 0;      // errno of the first failed write
  ~TempFile() {
    if (fd >= 0) ::close(fd);
    if (!path.empty()) ::unlink(path.c_str());
  }
};

// Writes what `f` buffers; records the first failure in f.err.
void Drain(TempFile& f) {
  std::size_t done = 0;
  while (f.err == 0 && done < f.buf.size()) {
    ssize_t n = ::write(f.fd, f.buf.data() + done, f.buf.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) f.err = errno;
    else done += static_cast<std::size_t>(n);
  }
  f.buf.clear();
}

// cairo's output callback: buffers the PDF's bytes into the temporary file.
cairo_status_t WriteChunk(void* closure, const unsigned char* data, unsigned int length) {
  TempFile& f = *static_cast<TempFile*>(closure);
  f.buf.append(reinterpret_cast<const char*>(data), length);
  if (f.buf.size() >= 1 << 16) Drain(f);
  return f.err == 0 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// Creates the temporary file for `target` in its directory; errno on failure.
int CreateTemp(const std::string& target, TempFile& f) {
  std::size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string path = dir + "." + name + ".XXXXXX";
  f.fd = ::mkstemp(path.data());
  if (f.fd < 0) return errno;
  f.path = path;
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(f.fd, 0666 & ~mask);
  return 0;
}

// Writes the rest, syncs and closes the temporary file and renames it to
// `target`; errno and the call that failed on failure.
int Commit(TempFile& f, const std::string& target, eng_vmt::Io& call) {
  call = eng_vmt::Io::Write;
  Drain(f);
  if (f.err != 0) return f.err;
  if (::fsync(f.fd) != 0) return errno;
  int fd = f.fd;
  f.fd = -1;
  if (::close(fd) != 0) return errno;
  call = eng_vmt::Io::Create;
  if (::rename(f.path.c_str(), target.c_str()) != 0) return errno;
  f.path.clear();
  return 0;
}

// The glyphs of a page drawn in one face, width and grey, shown at once.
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
struct Rect {
  double x, y, w, h;
  double grey;
};

// A box-drawing character of the current line or the one before, with
// the seam rectangles that reach its top and its left edge (-1: none).
struct BoxCell {
  double x, w;
  bool bold;
  pdfbox::Arms arms;
  int up = -1, left = -1;
};

// Everything a render works with.
struct Renderer {
  cairo_t* cr = nullptr;
  pdffont::Face faces[2];  // Book, Bold
  cairo_font_options_t* options = nullptr;
  PageSetup setup;
  double size = 0;   // font size, points
  double cell = 0;   // width of a body cell, points
  double pitch = 0;  // line pitch, points
  double ascent = 0;
  double bodyPitch = CompressedPitch;
  pdfscan::Mode mode;
  // The page being collected.
  std::vector<Run> runs;
  std::vector<Rect> shades;
  std::vector<Rect> seams;                // black, across the joins of frame lines
  std::vector<BoxCell> above, here;       // frame characters of the last line and this one
  int line = 0;        // line on the page, from 0
  double x = 0;        // position on the line, points from the margin
  bool open = false;   // the page has begun
  int pages = 0;       // pages shown
  std::string error;   // a character the font cannot show
};

// The run of `r` for the current face and width in `grey`.
Run& RunFor(Renderer& r, double width, double grey) {
  for (Run& run : r.runs) {
    if (run.bold == r.mode.bold && run.width == width && run.grey == grey) return run;
  }
  Run run;
  run.bold = r.mode.bold;
  run.width = width;
  run.grey = grey;
  cairo_matrix_t m, identity;
  cairo_matrix_init_scale(&m, r.size * width, r.size);
  cairo_matrix_init_identity(&identity);
  run.font = cairo_scaled_font_create(r.faces[run.bold].face, &m, &identity, r.options);
  r.runs.push_back(std::move(run));
  return r.runs.back();
}

// True when two positions in points are the same (they are sums of cells).
bool Same(double a, double b) { return std::fabs(a - b) < 1e-6; }

// Fills the shade cells of the page, those of one grey as one path, so
// that neighbouring cells join without seams; a cell under one of the same
// width on the line before lengthens it.
void FillShades(Renderer& r) {
  std::sort(r.shades.begin(), r.shades.end(), [](const Rect& a, const Rect& b) {
    return std::tie(a.grey, a.x, a.w, a.y) < std::tie(b.grey, b.x, b.w, b.y);
  });
  for (std::size_t i = 0; i < r.shades.size();) {
    double grey = r.shades[i].grey;
    for (; i < r.shades.size() && r.shades[i].grey == grey; ++i) {
      Rect s = r.shades[i];
      while (i + 1 < r.shades.size() && r.shades[i + 1].grey == grey && Same(r.shades[i + 1].x, s.x) &&
             Same(r.shades[i + 1].w, s.w) && Same(r.shades[i + 1].y, s.y + s.h)) {
        s.h += r.shades[++i].h;
      }
      cairo_rectangle(r.cr, s.x, s.y, s.w, s.h);
    }
    cairo_set_source_rgb(r.cr, grey, grey, grey);
    cairo_fill(r.cr);
  }
}

// Shows the collected page and starts the next one.
void ShowPage(Renderer& r) {
  FillShades(r);
  for (Run& run : r.runs) {
    if (run.glyphs.empty()) continue;
    cairo_set_scaled_font(r.cr, run.font);
    cairo_set_source_rgb(r.cr, run.grey, run.grey, run.grey);
    cairo_show_text_glyphs(r.cr, run.utf8.data(), static_cast<int>(run.utf8.size()), run.glyphs.data(),
                           static_cast<int>(run.glyphs.size()), run.clusters.data(),
                           static_cast<int>(run.clusters.size()), cairo_text_cluster_flags_t{});
    run.glyphs.clear();
    run.clusters.clear();
    run.utf8.clear();
  }
  for (const Rect& s : r.seams) cairo_rectangle(r.cr, s.x, s.y, s.w, s.h);
  cairo_set_source_rgb(r.cr, 0, 0, 0);
  cairo_fill(r.cr);
  cairo_show_page(r.cr);
  ++r.pages;
  r.shades.clear();
  r.seams.clear();
  r.above.clear();
  r.here.clear();
  r.line = 0;
  r.open = false;
  eng_vmt::FailOnSignal();
}

// Adds the shade cell at x..x+w of the current line, joined to the one
// before it on the line when that has the same grey.
void AddShade(Renderer& r, double x, double w, double grey) {
  double y = pdfpage::MarginPt + r.line * r.pitch;
  if (!r.shades.empty()) {
    Rect& last = r.shades.back();
    if (Same(last.y, y) && last.grey == grey && Same(last.x + last.w, x)) {
      last.w += w;
      return;
    }
  }
  r.shades.push_back({x, y, w, r.pitch, grey});
}

// How far a seam rectangle reaches into the cells on either side, in ems.
constexpr double SeamReach = 0.1;

// Adds the seam across the horizontal cell edge at `y` of the `kind` of
// vertical line of `cell`, or lengthens `through`, the seam at the top of
// the straight line above, down to it; the index of the seam.
int VerticalSeam(Renderer& r, const BoxCell& cell, double y, int kind, int through) {
  const pdffont::Face& f = r.faces[cell.bold];
  double reach = SeamReach * r.size, scale = cell.w / f.advance;  // points per em across
  double bottom = y + reach;
  if (through >= 0) {
    for (int i = through; i < through + kind; ++i) r.seams[i].h = bottom - r.seams[i].y;
    return through;
  }
  int index = static_cast<int>(r.seams.size());
  double stroke = (f.vSingle[1] - f.vSingle[0]) * scale;
  if (kind == 1) {
    r.seams.push_back({cell.x + f.vSingle[0] * scale, y - reach, stroke, 2 * reach, 0});
  } else {
    r.seams.push_back({cell.x + f.vDouble[0] * scale, y - reach, stroke, 2 * reach, 0});
    r.seams.push_back({cell.x + f.vDouble[1] * scale - stroke, y - reach, stroke, 2 * reach, 0});
  }
  return index;
}

// Adds the seam across the vertical cell edge at `x` of the `kind` of
// horizontal line on the current line, or lengthens `through`, the seam at
// the left of the straight line before, to it; the index of the seam.
int HorizontalSeam(Renderer& r, bool bold, double x, int kind, int through) {
  const pdffont::Face& f = r.faces[bold];
  double reach = SeamReach * r.size, baseline = pdfpage::MarginPt + r.line * r.pitch + r.ascent;
  if (through >= 0) {
    for (int i = through; i < through + kind; ++i) r.seams[i].w = x + reach - r.seams[i].x;
    return through;
  }
  int index = static_cast<int>(r.seams.size());
  double stroke = (f.hSingle[1] - f.hSingle[0]) * r.size;
  if (kind == 1) {
    r.seams.push_back({x - reach, baseline - f.hSingle[1] * r.size, 2 * reach, stroke, 0});
  } else {
    r.seams.push_back({x - reach, baseline - f.hDouble[1] * r.size, 2 * reach, stroke, 0});
    r.seams.push_back({x - reach, baseline - f.hDouble[0] * r.size - stroke, 2 * reach, stroke, 0});
  }
  return index;
}

// Notes a frame character of the current line and closes the seam to the
// frame character before it on the line.
void AddBoxCell(Renderer& r, BoxCell cell) {
  if (!r.here.empty()) {
    const BoxCell& before = r.here.back();
    if (Same(before.x + before.w, cell.x) && before.bold == cell.bold && before.arms.right &&
        before.arms.right == cell.arms.left) {
      int through = before.arms.horizontal() ? before.left : -1;
      cell.left = HorizontalSeam(r, cell.bold, cell.x, cell.arms.left, through);
    }
  }
  r.here.push_back(cell);
}

// Closes the seams between the frame characters of the line before and
// those of the current line, which then becomes the line before.
void JoinLines(Renderer& r) {
  double y = pdfpage::MarginPt + r.line * r.pitch;
  for (BoxCell& cell : r.here) {
    if (!cell.arms.up) continue;
    for (const BoxCell& a : r.above) {
      if (!Same(a.x, cell.x) || !Same(a.w, cell.w) || a.bold != cell.bold || a.arms.down != cell.arms.up) continue;
      cell.up = VerticalSeam(r, cell, y, cell.arms.up, a.arms.vertical() ? a.up : -1);
      break;
    }
  }
  r.above.swap(r.here);
  r.here.clear();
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
    double x = pdfpage::MarginPt + r.x;
    double grey = ShadeGrey(c);
    if (grey >= 0) AddShade(r, x, w, grey);
    pdfbox::Arms arms = pdfbox::ArmsOf(c);
    if (arms.any()) AddBoxCell(r, {x, w, r.mode.bold, arms});
    Run& run = RunFor(r, width, grey >= 0 ? grey : 0);
    run.glyphs.push_back({face.glyph[c], x, pdfpage::MarginPt + r.line * r.pitch + r.ascent});
    run.clusters.push_back({static_cast<int>(face.utf8[c].size()), 1});
    run.utf8 += face.utf8[c];
  }
  r.x += w;
}

// Ends the current line; a full page is shown.
void EndLine(Renderer& r) {
  r.open = true;
  r.x = 0;
  JoinLines(r);
  if (++r.line >= r.setup.pageLength) ShowPage(r);
}

// Prints one line of the file (its line feed included, if it has one).
void PrintLine(Renderer& r, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<uint8_t>(text[i]);
    if (c == pdfscan::Esc) {
      std::string_view rest = text.substr(i);
      if (rest.back() == '\n') rest.remove_suffix(1);
      std::size_t n = pdfscan::SequenceLength(rest);
      pdfscan::Apply(rest.substr(0, n), r.mode);
      i += n;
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

// Owns what a render holds of cairo, the fonts and the source file.
struct Held {
  Renderer* r;
  std::FILE* in = nullptr;
  cairo_surface_t* surface = nullptr;
  char* line = nullptr;
  ~Held() {
    for (Run& run : r->runs) cairo_scaled_font_destroy(run.font);
    if (r->cr != nullptr) cairo_destroy(r->cr);
    if (surface != nullptr) cairo_surface_destroy(surface);
    if (r->options != nullptr) cairo_font_options_destroy(r->options);
    for (auto& f : r->faces) pdffont::Release(f);
    if (in != nullptr) std::fclose(in);
    std::free(line);
  }
};

// Prints every line of `in` into the PDF; false on a read error.
bool PrintFile(Renderer& r, Held& held) {
  std::size_t cap = 0;
  ssize_t n;
  bool first = true;
  while ((n = ::getline(&held.line, &cap, held.in)) > 0) {
    std::string_view text(held.line, static_cast<std::size_t>(n));
    if (first) r.bodyPitch = BodyPitch(text);
    first = false;
    PrintLine(r, text);
  }
  if (std::ferror(held.in)) return false;
  if (r.open || r.pages == 0) ShowPage(r);  // a PDF has at least one page
  return true;
}

}  // namespace

Result Render(const std::string& source, const std::string& target, const PageSetup& setup) {
  Renderer r;
  TempFile out;  // outlives the surface, which writes into it to the end
  Held held{&r};
  r.setup.pageLength = std::max(setup.pageLength, 1);
  r.setup.pageWidth = std::max(setup.pageWidth, 1);
  held.in = std::fopen(source.c_str(), "rb");
  if (held.in == nullptr) return {eng_vmt::IoCode(errno, eng_vmt::Io::Open), ""};
  for (int bold = 0; bold < 2; ++bold) {
    std::string message = pdffont::Load(bold != 0, r.faces[bold]);
    if (!message.empty()) return {eng_vmt::PrinterNotReady, message};
  }
  const pdffont::Face& book = r.faces[0];
  double pitchEm = book.ascent + book.descent;
  pdfpage::Layout page = pdfpage::Fit(pdfpage::SystemPaper(), r.setup.pageWidth, r.setup.pageLength,
                                      book.advance, pitchEm);
  r.size = page.fontSize;
  r.cell = book.advance * r.size;
  r.pitch = pitchEm * r.size;
  r.ascent = book.ascent * r.size;
  r.options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(r.options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(r.options, CAIRO_HINT_STYLE_NONE);

  if (int err = CreateTemp(target, out)) return {eng_vmt::IoCode(err, eng_vmt::Io::Create), ""};
  held.surface = cairo_pdf_surface_create_for_stream(WriteChunk, &out, page.width, page.height);
  cairo_pdf_surface_set_metadata(held.surface, CAIRO_PDF_METADATA_TITLE, Title);
  cairo_pdf_surface_set_metadata(held.surface, CAIRO_PDF_METADATA_CREATOR, Creator);
  r.cr = cairo_create(held.surface);
  bool read = PrintFile(r, held);
  cairo_destroy(r.cr);
  r.cr = nullptr;
  cairo_surface_finish(held.surface);
  cairo_status_t status = cairo_surface_status(held.surface);
  if (!read) return {eng_vmt::DiskReadError, ""};
  if (!r.error.empty()) return {eng_vmt::PrinterNotReady, r.error};
  if (out.err != 0) return {eng_vmt::IoCode(out.err, eng_vmt::Io::Write), ""};
  if (status == CAIRO_STATUS_NO_MEMORY) return {eng_vmt::HeapOverflow, ""};
  if (status != CAIRO_STATUS_SUCCESS) {
    return {eng_vmt::PrinterNotReady, std::string("PDF not made: ") + cairo_status_to_string(status)};
  }
  eng_vmt::Io call;
  if (int err = Commit(out, target, call)) return {eng_vmt::IoCode(err, call), ""};
  return {};
}

}  // namespace pdf
