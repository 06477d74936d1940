#include "kalvento/html.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>

#include "pdf/pdfpage.h"
#include "units/glyphs.h"

namespace html {

namespace {

// Days from 1 January 1970 to a date of the proleptic Gregorian calendar.
int64_t DayNumber(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The year of day number `n`.
int64_t YearOf(int64_t n) {
  n += 719468;
  const int64_t era = (n >= 0 ? n : n - 146096) / 146097;
  const int64_t doe = n - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  return yoe + era * 400 + (mp >= 10 ? 1 : 0);
}

int64_t DayNumber(const DateRec& d) { return DayNumber(d.year, d.month, d.day); }

// The ISO week of the Thursday of day number `thursday`.
int WeekOfThursday(int64_t thursday) {
  return static_cast<int>((thursday - DayNumber(YearOf(thursday), 1, 1)) / 7 + 1);
}

// Weekday of day number `n`, 1 = Sunday (1 January 1970 was a Thursday).
int Weekday(int64_t n) { return static_cast<int>(((n + 4) % 7 + 7) % 7) + 1; }

// The day number of the first box of the row that shows day number `n`.
int64_t RowStart(int64_t n, int firstDow) { return n - (Weekday(n) - firstDow + 7) % 7; }

// The ISO week of the row starting on day number `start`.
int WeekOfRow(int64_t start, int firstDow) {
  return WeekOfThursday(start + ((5 - firstDow) % 7 + 7) % 7);
}

// The bytes one code-page-437 byte becomes in the page.
struct Glyph {
  char bytes[7];  // "&quot;" is the longest
  uint8_t size;
};
// What each code-page-437 byte becomes in the page: its glyph as UTF-8,
// but a line feed itself and &, <, > and " as character references.
struct Glyphs {
  Glyph text[256];
  bool plain[256] = {};  // the byte stands for itself
};

// Sets `g` to the characters of `s` (at most 7).
void SetText(Glyph& g, std::string_view s) {
  g.size = static_cast<uint8_t>(s.copy(g.bytes, sizeof g.bytes));
}

// The page's form of all 256 bytes, made once.
Glyphs MakeGlyphs() {
  Glyphs g;
  for (int c = 0; c < 256; ++c) SetText(g.text[c], glyphs::Utf8(static_cast<uint8_t>(c)));
  SetText(g.text['\n'], "\n");
  SetText(g.text['&'], "&amp;");
  SetText(g.text['<'], "&lt;");
  SetText(g.text['>'], "&gt;");
  SetText(g.text['"'], "&quot;");
  for (int c = 0; c < 256; ++c)
    g.plain[c] = g.text[c].size == 1 && g.text[c].bytes[0] == static_cast<char>(c);
  return g;
}

// The bytes AppendText checks at a time.
constexpr std::size_t Block = 16;

// True when each of the Block bytes at `p` is printable ASCII (20h..7Eh)
// other than &, <, > and ": bytes that code page 437 and UTF-8 share and
// HTML text takes as they are, so that a text made of them is copied whole.
// Written as a loop without branches over a fixed block, which the
// compiler makes a few vector instructions.
bool PlainBlock(const char* p) {
  unsigned char other[Block];
  for (std::size_t i = 0; i < Block; ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    // 22h and 26h differ only in bit 2, 3Ch and 3Eh only in bit 1.
    other[i] = (c < 0x20) | (c > 0x7E) | ((c | 0x04) == 0x26) | ((c | 0x02) == 0x3E);
  }
  uint64_t words[Block / 8];
  std::memcpy(words, other, sizeof words);
  uint64_t any = 0;
  for (uint64_t w : words) any |= w;
  return any == 0;
}

void AppendNumber(std::string& out, int64_t n, int width = 0) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  for (auto len = end - digits; len < width; ++len) out += '0';
  out.append(digits, end);
}

// Points with two decimals, whatever the locale.
void AppendPoints(std::string& out, double pt) {
  char digits[32];
  auto end = std::to_chars(digits, digits + sizeof digits, pt, std::chars_format::fixed, 2).ptr;
  out.append(digits, end);
  out += "pt";
}

// The styles of the page: the entries of each data table and the holidays
// in their colours, bordered in a darker shade of each; in print a
// calendar page to a sheet, its header row repeated on a sheet it goes on
// to, no row cut, the colours kept.
void AppendStyle(std::string& out, Sheet sheet) {
  static const char* const Borders[6] = {"#1d4ed8", "#b45309", "#15803d",
                                         "#be185d", "#6d28d9", "#b91c1c"};
  out += "<style>\n"
         "*{-webkit-print-color-adjust:exact;print-color-adjust:exact}\n"
         "body{color:" ;
  out += TextColour;
  out += ";background:#ffffff;font:10pt/1.3 sans-serif;margin:1em}\n"
         "h1{font-size:16pt;margin:0 0 .3em}\n"
         ".legend{list-style:none;margin:0 0 .6em;padding:0}\n"
         ".legend li{display:inline-block;margin:0 1em .2em 0;padding:0 .4em;border-left-style:solid;border-left-width:.6em}\n"
         "table.page{width:100%;border-collapse:collapse;table-layout:fixed;margin:0 0 1.5em}\n"
         "caption{font-weight:bold;font-size:13pt;text-align:left;padding:.2em 0}\n"
         "th,td{border:1px solid #555555;vertical-align:top;padding:2px 3px}\n"
         "thead th{background:#e5e7eb}\n"
         "th.week{width:2.6em}\n"
         "tbody th{font-weight:normal;text-align:center}\n"
         "td.none{background:#f3f4f6}\n"
         "td.out{background:#e5e7eb}\n"
         "time{display:block;font-weight:bold;text-align:right}\n"
         ".e{margin:1px 0;padding:0 2px;white-space:pre-wrap;overflow-wrap:anywhere;border-left:3px solid}\n"
         ".hol{font-weight:bold}\n";
  static const char* const Classes[6] = {".t1", ".t2", ".t3", ".t4", ".t5", ".hol"};
  for (int i = 0; i < 6; ++i) {
    out += Classes[i];
    out += "{background:";
    out += Backgrounds[i];
    out += ";border-color:";
    out += Borders[i];
    out += "}\n";
  }
  out += "@page{size:";
  AppendPoints(out, sheet.width);
  out += ' ';
  AppendPoints(out, sheet.height);
  out += ";margin:10mm}\n"
         "@media print{body{margin:0;font-size:7pt}h1{font-size:12pt}caption{font-size:10pt}"
         "table.page{break-before:page;margin:0}table.page:first-of-type{break-before:auto}"
         "thead{display:table-header-group}tr{break-inside:avoid}}\n"
         "</style>\n";
}


// The table class of the entries of data table `t`: "t1".."t5".
void AppendTableClass(std::string& out, int t) {
  out += 't';
  AppendNumber(out, t);
}

// The document's head, title and legend of the calendar `c`, printed on
// `sheet`.
void AppendHead(std::string& out, const walk::Calendar& c, Sheet sheet) {
  std::string title;
  AppendText(title, c.title);
  // The document must have a title; an empty Title field gets one.
  if (title.find_first_not_of(" \n") == std::string::npos) title = "Kalvento calendar";
  out += "<!doctype html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>";
  out += title;
  out += "</title>\n";
  AppendStyle(out, sheet);
  out += "</head>\n<body>\n<h1>";
  out += title;
  out += "</h1>\n<ul class=\"legend\">\n";
  for (std::size_t t = 1; t < c.tableNames.size() && t <= 5; ++t) {
    out += "<li class=\"";
    AppendTableClass(out, static_cast<int>(t));
    out += "\">";
    AppendText(out, c.tableNames[t]);
    out += "</li>\n";
  }
  out += "<li class=\"hol\">Holiday</li>\n</ul>\n";
}

// The label of a shown day: the day number, with the month's name where
// the text calendar shows one (the short name on a box-grid page that asks
// for it, the full name on a weekly or day page).
void AppendLabel(std::string& out, const walk::Calendar& c, PageKind kind, const DateRec& d) {
  out += "<time datetime=\"";
  AppendNumber(out, d.year, 4);
  out += '-';
  AppendNumber(out, d.month, 2);
  out += '-';
  AppendNumber(out, d.day, 2);
  out += "\">";
  const bool month = d.month >= 1 && d.month <= 12;
  if (month && (kind == PageKind::Weekly || kind == PageKind::Day)) {
    AppendText(out, c.monthNames[d.month]);
    out += ' ';
  } else if (month && c.withMonth) {
    AppendText(out, c.shortMonthNames[d.month]);
    out += ' ';
  }
  AppendNumber(out, d.day);
  out += "</time>";
}

// One box: an empty one, or a shown day with its label, its holiday and
// its entries in the run's order.
void AppendDay(std::string& out, const walk::Calendar& c, PageKind kind, const walk::Day& day) {
  if (day.cell.Date.day == 0) {
    out += "<td class=\"none\"></td>";
    return;
  }
  out += day.cell.Active ? "<td>" : "<td class=\"out\">";
  AppendLabel(out, c, kind, day.cell.Date);
  if (day.holiday) {
    out += "<p class=\"e hol\">Holiday";
    if (!day.holiday->empty()) {
      out += ": ";
      AppendText(out, *day.holiday);
    }
    out += "</p>";
  }
  for (const walk::Entry& e : day.entries) {
    out += "<p class=\"e ";
    AppendTableClass(out, e.table);
    out += "\">";
    AppendText(out, e.text);
    out += "</p>";
  }
  out += "</td>\n";
}

// The boxes of a page as the rows of its table: a box-grid page's week
// rows, or a weekly page's days side by side in one row.
struct Grid {
  std::size_t rows = 0, columns = 0;
};
Grid GridOf(const walk::Page& page) {
  if (page.days.empty()) return {};
  if (page.kind == PageKind::Weekly || page.columns < 1) return {1, page.days.size()};
  const auto columns = static_cast<std::size_t>(page.columns);
  return {page.days.size() / columns, columns};
}

// The table of page `page` of the calendar `c`.
void AppendPage(std::string& out, const walk::Calendar& c, const walk::Page& page) {
  const Grid grid = GridOf(page);
  out += "<table class=\"page\">\n<caption>";
  AppendText(out, page.title);
  out += "</caption>\n<thead><tr><th scope=\"col\" class=\"week\">Week</th>";
  for (std::size_t col = 0; col < grid.columns; ++col) {
    int dow = (c.firstDow - 1 + static_cast<int>(col)) % 7 + 1;
    // A day page names its own day.
    if (page.kind == PageKind::Day && page.days[col].cell.Date.day != 0)
      dow = Weekday(DayNumber(page.days[col].cell.Date));
    out += "<th scope=\"col\">";
    AppendText(out, c.dayNames[dow]);
    out += "</th>";
  }
  out += "</tr></thead>\n<tbody>\n";
  // Where row 0 starts, from the first box with a date: rows follow each
  // other a week apart, so a row of empty boxes has its week too.
  int64_t start = 0;
  for (std::size_t i = 0; i < grid.rows * grid.columns; ++i) {
    const DateRec& d = page.days[i].cell.Date;
    if (d.day == 0) continue;
    start = RowStart(DayNumber(d), c.firstDow) - 7 * static_cast<int64_t>(i / grid.columns);
    break;
  }
  for (std::size_t r = 0; r < grid.rows; ++r) {
    out += "<tr><th scope=\"row\">";
    AppendNumber(out, WeekOfRow(start + 7 * static_cast<int64_t>(r), c.firstDow));
    out += "</th>\n";
    for (std::size_t col = 0; col < grid.columns; ++col) {
      AppendDay(out, c, page.kind, page.days[r * grid.columns + col]);
    }
    out += "</tr>\n";
  }
  out += "</tbody>\n</table>\n";
}

}  // namespace

Sheet SheetFor(const pdf::PageSetup& setup) {
  // The proportions of a cell of the PDF's fixed-pitch type (advance 0.6 em,
  // a line 1 em): only the orientation is taken from the fit.
  constexpr double Advance = 0.6, Pitch = 1;
  pdfpage::Paper paper = pdfpage::SystemPaper();
  if (setup.pageLength < 1 || setup.pageWidth < 1) return {paper.width, paper.height};
  pdfpage::Layout fit = pdfpage::Fit(paper, setup.pageWidth, setup.pageLength, Advance, Pitch);
  return {fit.width, fit.height};
}

int IsoWeek(const DateRec& date) {
  const int64_t n = DayNumber(date);
  return WeekOfRow(RowStart(n, 2), 2);
}

int RowWeek(const DateRec& date, int firstDow) {
  return WeekOfRow(RowStart(DayNumber(date), firstDow), firstDow);
}

void AppendText(std::string& out, std::string_view text) {
  static const Glyphs glyphs = MakeGlyphs();
  const char* p = text.data();
  const char* const end = p + text.size();
  const char* plain = p;  // the start of the bytes that stand for themselves
  while (p != end) {
    // A block at a time while the blocks are plain, the last one ending at
    // the text's end (over bytes already checked); byte by byte through a
    // block that is not, or a text shorter than a block.
    if (static_cast<std::size_t>(end - p) >= Block) {
      if (PlainBlock(p)) {
        p += Block;
        continue;
      }
    } else if (text.size() >= Block && PlainBlock(end - Block)) {
      break;
    }
    for (const char* stop = p + std::min<std::size_t>(Block, static_cast<std::size_t>(end - p)); p != stop;
         ++p) {
      const auto c = static_cast<unsigned char>(*p);
      if (glyphs.plain[c]) continue;
      out.append(plain, static_cast<std::size_t>(p - plain));
      plain = p + 1;
      if (c == '\r' && p + 1 != end && p[1] == '\n') continue;
      out.append(glyphs.text[c].bytes, glyphs.text[c].size);
    }
  }
  out.append(plain, static_cast<std::size_t>(end - plain));
}

pagebytes::Format Format(Sheet sheet) {
  auto calendar = std::make_shared<walk::Calendar>();  // set by the head, before any page
  pagebytes::Format f;
  f.head = [calendar, sheet](const walk::Calendar& c, std::string& out) {
    *calendar = c;
    AppendHead(out, c, sheet);
  };
  f.pager = [calendar]() -> pagebytes::PageMaker {
    return [calendar](const walk::Page& page, std::string& out) { AppendPage(out, *calendar, page); };
  };
  f.tail = [](std::string& out) { out += "</body>\n</html>\n"; };
  return f;
}

}  // namespace html
