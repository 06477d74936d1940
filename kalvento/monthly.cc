#include "kalvento/monthly.h"

#include "base/failure.h"
#include "kalvento/dates.h"
#include "kalvento/daybox.h"
#include "kalvento/geometry.h"
#include "kalvento/writer.h"
#include "units/format.h"
#include "units/pagekit.h"

namespace monthly {

namespace {

using namespace pagekit;

// The pieces of one horizontal rule.
struct Rule {
  char left, run, between, right;
};

// Rules of a single and a double border.
struct Border {
  Rule top, header, row, bottom;
};
constexpr Border SingleBorder{{DownRight, Horizontal, DownHorizontal, DownLeft},
                              {VerticalRight, Horizontal, Cross, VerticalLeft},
                              {VerticalRight, Horizontal, Cross, VerticalLeft},
                              {UpRight, Horizontal, UpHorizontal, UpLeft}};
constexpr Border DoubleBorder{
    {DoubleDownRight, DoubleHorizontal, DownSingleHorizontalDouble, DoubleDownLeft},
    {DoubleVerticalRight, DoubleHorizontal, VerticalSingleHorizontalDouble, DoubleVerticalLeft},
    {VerticalDoubleRightSingle, Horizontal, Cross, VerticalDoubleLeftSingle},
    {DoubleUpRight, DoubleHorizontal, UpSingleHorizontalDouble, DoubleUpLeft}};

// What every line of the page shares.
struct Page {
  const RunSpec& spec;
  const IndentAry& indents;
  CalendarFiles& files;
  const daybox::ReadBox& read;  // reads a box before its entries are placed
  const walk::Page& days;  // the page's boxes
  BoxKind kind = BoxKind::Monthly;
  int columns = 0;
  int width = 0;        // text width of a box
  std::string indent;   // the frame's indent, in blanks
  char outer = Vertical;  // outer vertical rule
};

// A page of one day: its header names that day's weekday and it has no
// day-number lines.
bool OneDay(BoxKind kind) {
  switch (kind) {
    case BoxKind::Monthly:
    case BoxKind::Specified: break;
    case BoxKind::Day: return true;
  }
  return false;
}

// The box in column `c` of week row `row`, both from 1.
const walk::Day& Box(const Page& page, int row, int c) {
  return page.days.days[static_cast<size_t>((row - 1) * page.columns + c - 1)];
}

// Writes a rule line, the same as plain and print form.
void WriteRule(const Page& page, const Rule& rule) {
  std::string line =
      page.indent + RuleLine(rule.left, rule.run, page.width, page.columns, rule.between, rule.right);
  writer::WriteOutput(page.spec, page.files, line, line, true);
}

// Writes a line of one field per box, `fieldOf(column, bold)`; the print
// form has each field it marks bold between BoldOn_a and BoldOff_a.
template <typename FieldOf>
void WriteFieldLine(const Page& page, FieldOf fieldOf) {
  std::string plain = page.indent + page.outer, print = plain;
  for (int c = 1; c <= page.columns; ++c) {
    bool bold = false;
    std::string field = fieldOf(c, bold);
    plain += field;
    print += bold ? page.spec.BoldOn_a + field + page.spec.BoldOff_a : field;
    char rule = c < page.columns ? Vertical : page.outer;
    plain += rule;
    print += rule;
  }
  writer::WriteOutput(page.spec, page.files, plain, print, true);
}

// The weekday header: the names centred in the boxes, bold in print; a
// Day page names its own day's weekday.
void WriteHeader(const Page& page) {
  WriteFieldLine(page, [&](int c, bool& bold) {
    const DateRec& d = page.days.days[0].cell.Date;
    int k = OneDay(page.kind) ? dates::GetDow(d.month, d.day, d.year)
                              : (page.spec.FirstDOW_i + c - 2) % 7 + 1;
    bold = true;
    return format::AlignString(format::Align::Center, page.spec.DOW[k], page.width, "", false);
  });
}

// The day-number line of week row `row`: " 5 " (with the short month name
// in front when WithMonth_l) aligned by DateAlign_r; empty and shaded boxes
// filled with the shade unless WithMonth_l.
void WriteDayNumbers(const Page& page, int row) {
  const RunSpec& spec = page.spec;
  WriteFieldLine(page, [&](int c, bool& bold) {
    const CellRec& cell = Box(page, row, c).cell;
    std::string caption;
    if (cell.Date.day != 0) {
      caption = " " + std::to_string(cell.Date.day) + " ";
      if (spec.WithMonth_l) caption = " " + spec.MON_r[cell.Date.month] + caption;
    }
    std::string fill =
        (caption.empty() || cell.Shade) && !spec.WithMonth_l ? std::string(1, Shade) : "";
    bold = !caption.empty();
    return format::AlignString(spec.DateAlign_r, caption, page.width, fill, false);
  });
}

// The text lines of week row `row`, filled box by box.
void WriteBoxLines(const Page& page, int row, int lines, DayAryPtr& entries,
                   TextAryPtr& rowLines, OverflowSink& overflow) {
  for (int i = 1; i <= lines; ++i) rowLines[i].clear();
  for (int c = 1; c <= page.columns; ++c) {
    if (page.read) page.read(static_cast<size_t>((row - 1) * page.columns + c - 1));
    daybox::FillDayBox(page.spec, page.indents, Box(page, row, c), static_cast<int16_t>(page.width),
                       static_cast<int16_t>(lines), entries, rowLines, overflow);
    if (c == page.columns) continue;
    for (int i = 1; i <= lines; ++i) rowLines[i] += Vertical;
  }
  std::string line;
  for (int i = 1; i <= lines; ++i) {
    line.assign(page.indent);
    line += page.outer;
    line += rowLines[i];
    line += page.outer;
    writer::WriteOutput(page.spec, page.files, line, line, true);
  }
}

}  // namespace

void DrawMonthly(const RunSpec& spec, const walk::Page& days, const geometry::Page& sizes,
                 IndentAry& indents, CalendarFiles& files, OverflowSink& overflow,
                 const daybox::ReadBox& read) {
  const int rows = days.rows, columns = days.columns;
  failure::Require(days.kind != PageKind::Weekly && rows >= 1 && rows * 7 <= MaxCells &&
                   columns >= 1 && columns <= 7 &&
                   days.days.size() == static_cast<size_t>(rows * columns));
  const BoxKind kind = days.kind == PageKind::Monthly     ? BoxKind::Monthly
                       : days.kind == PageKind::Specified ? BoxKind::Specified
                                                          : BoxKind::Day;
  geometry::CheckGeometry(spec, days.kind, sizes);
  dates::CheckWeek(spec);
  Page page{spec,
            indents,
            files,
            read,
            days,
            kind,
            columns,
            sizes.boxWidth - 1,
            std::string(sizes.margin, ' '),
            spec.Border_r == BorderLine::Single ? Vertical : DoubleVertical};
  int lines = geometry::TextLines(ToPageKind(kind), sizes);
  // The line arrays are kept from page to page with the room their lines
  // took, so that a run of many pages does not build them again each time.
  static TextAryPtr rowLines;
  static DayAryPtr entries;
  if (static_cast<int>(rowLines.size()) < lines + 1) rowLines.resize(lines + 1);
  if (static_cast<int>(entries.size()) < lines + 1) entries.resize(lines + 1);
  daybox::DropWideIndents(spec.DataTables_i, page.width, indents);
  const Border& border = spec.Border_r == BorderLine::Single ? SingleBorder : DoubleBorder;

  writer::WriteTitles(spec, files, page.indent, days.title,
                      static_cast<int16_t>(sizes.topLines - geometry::BoxTitleLines), sizes);
  WriteRule(page, border.top);
  WriteHeader(page);
  for (int r = 1; r <= rows; ++r) {
    WriteRule(page, r == 1 ? border.header : border.row);
    if (!OneDay(kind)) WriteDayNumbers(page, r);
    WriteBoxLines(page, r, lines, entries, rowLines, overflow);
  }
  WriteRule(page, border.bottom);
  writer::WriteBlankLines(spec, files, sizes.bottomMargin, sizes);
}

}  // namespace monthly
