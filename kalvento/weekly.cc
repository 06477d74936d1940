#include "kalvento/weekly.h"

#include <algorithm>

#include "base/failure.h"
#include "kalvento/dates.h"
#include "kalvento/daybox.h"
#include "kalvento/geometry.h"
#include "kalvento/writer.h"
#include "units/format.h"
#include "units/pagekit.h"

namespace weekly {

namespace {

using namespace pagekit;

constexpr int LabelWidth = WeekDayWidth_i - 2;

// The pieces of one horizontal rule. The junction of the text-column rules
// depends on whether the bands above and below have column rules: `up`
// only above, `down` only below, `both`; neither takes the run.
struct Rule {
  char left, run, label, up, down, both, right;
};

// Rules of a single and a double border; the rules between days are
// single but for their ends.
struct Border {
  Rule top, between, bottom;
};
constexpr Border SingleBorder{
    {DownRight, Horizontal, DownHorizontal, Horizontal, DownHorizontal, DownHorizontal, DownLeft},
    {VerticalRight, Horizontal, Cross, UpHorizontal, DownHorizontal, Cross, VerticalLeft},
    {UpRight, Horizontal, UpHorizontal, UpHorizontal, Horizontal, UpHorizontal, UpLeft}};
constexpr Border DoubleBorder{
    {DoubleDownRight, DoubleHorizontal, DownSingleHorizontalDouble, DoubleHorizontal,
     DownSingleHorizontalDouble, DownSingleHorizontalDouble, DoubleDownLeft},
    {VerticalDoubleRightSingle, Horizontal, Cross, UpHorizontal, DownHorizontal, Cross,
     VerticalDoubleLeftSingle},
    {DoubleUpRight, DoubleHorizontal, UpSingleHorizontalDouble, UpSingleHorizontalDouble,
     DoubleHorizontal, UpSingleHorizontalDouble, DoubleUpLeft}};

// What every line of the page shares.
struct Page {
  const RunSpec& spec;
  const IndentAry& indents;
  CalendarFiles& files;
  const daybox::ReadBox& read;  // reads a box before its entries are placed
  const walk::Page& days;  // the week's days, [0] the first
  int width = 0;        // the day's text area
  int lines = 0;        // text lines of a band
  int boxLines = 0;     // lines of a band, its rule included
  int columns = 0;      // text columns of a band
  int colWidth = 0;     // width of one text column
  std::string indent{};   // the frame's indent, in blanks
  char outer = Vertical;  // outer vertical rule
};

// A filled day: its number on the page, the line after its entries (L)
// and the line its data entries started on (L0).
struct Day {
  int16_t number = 0;  // J, from 1
  int16_t line = 1;
  int16_t start = 1;
};

// Day `j` (from 1) of the page.
const walk::Day& DayOf(const Page& page, int j) {
  return page.days.days[static_cast<size_t>(j - 1)];
}
const CellRec& Cell(const Page& page, int j) { return DayOf(page, j).cell; }

// Writes a rule line, the same as plain and print form; `above` and
// `below` tell whether the bands beside it have text-column rules.
void WriteRule(const Page& page, const Rule& rule, bool above, bool below) {
  char junction = above && below ? rule.both : above ? rule.up : below ? rule.down : rule.run;
  std::string line = page.indent + rule.left + std::string(LabelWidth, rule.run) +
                     RuleLine(rule.label, rule.run, page.colWidth, page.columns, junction, rule.right);
  writer::WriteOutput(page.spec, page.files, line, line, true);
}

// Fills the lines of day `j`: its holiday (across the whole text area on
// an inactive day), then, on an active day, every data entry.
Day FillDay(const Page& page, int16_t j, DayAryPtr& entries, OverflowSink& overflow) {
  const RunSpec& spec = page.spec;
  if (page.read) page.read(static_cast<size_t>(j - 1));
  const walk::Day& walkDay = DayOf(page, j);
  const CellRec& cell = walkDay.cell;
  const int16_t n = static_cast<int16_t>(page.lines * page.columns);
  // Cleared, not replaced, so that the lines keep their room from day to day.
  for (int i = 1; i <= n; ++i) {
    entries[i].text.clear();
    entries[i].status = LineStatus::Free;
  }
  Day day{j, 1, 1};
  std::string_view previous;
  if (spec.Holiday_l) {
    int16_t width = static_cast<int16_t>(cell.Active ? page.colWidth : page.width);
    daybox::PlaceHoliday(spec, walkDay, width, n, entries, day.line, previous, overflow);
    // An inactive day keeps no blank line under its holiday.
    if (!cell.Active && spec.BlankLine_l && day.line > 1) day.line--;
  }
  if (!cell.Active) return day;
  day.start = day.line;
  daybox::PlaceData(spec, page.indents, walkDay, static_cast<int16_t>(page.colWidth), n, entries,
                    day.line, previous, overflow, static_cast<int16_t>(page.lines));
  return day;
}

// The label of text line `p` of day `j`: shade on the first and last
// lines; the month (from 5 lines on), the letter-spaced day number and
// the weekday between, each centred between two shade characters.
std::string Label(const Page& page, int p, int j) {
  const RunSpec& spec = page.spec;
  if (p == 1 || p == page.lines) return std::string(LabelWidth, Shade);
  const DateRec& d = Cell(page, j).Date;
  std::string text;
  bool spaced = false;
  if (p == 2 && page.lines >= 5) {
    text = spec.MOY_r[d.month];
  } else if (p == page.boxLines / 2) {
    text = std::to_string(d.day);
    spaced = true;
  } else if (p == page.lines - 1) {
    text = spec.DOW[(spec.FirstDOW_i + j - 2) % 7 + 1];
  }
  return format::PadString(text, LabelWidth, 2, std::string(1, Shade), spaced);
}

// Appends `text` left-aligned in `width` to `out`.
void AppendLeft(std::string& out, const std::string& text, int width) {
  format::AppendAligned(out, format::Align::Left, text, width, "", false);
}

// Appends the text area of line `p` of a day, closed by the outer rule. A
// shaded day shows its holiday across the whole area, else shade; other
// days show their lines column after column, and a day whose holiday
// stands alone has the rest of its lines shaded.
void AppendTextPart(std::string& part, const Page& page, const Day& day, int p,
                    const DayAryPtr& entries) {
  const CellRec& cell = Cell(page, day.number);
  if (cell.Shade) {
    const std::string& text = entries[p].text;
    bool shown = page.spec.Holiday_l && day.line > 1 && p < day.line && !text.empty();
    if (shown) AppendLeft(part, text, page.width);
    else part.append(static_cast<std::size_t>(std::max(page.width, 0)), Shade);
    part += page.outer;
    return;
  }
  const bool holidayOnly = page.spec.Holiday_l && day.start == day.line && day.line > 1;
  for (int c = 1; c <= page.columns; ++c) {
    int k = (c - 1) * page.lines + p;
    const std::string& text = entries[k].text;
    if (holidayOnly && (k >= day.line || text.empty())) {
      part.append(page.colWidth, Shade);
    } else {
      AppendLeft(part, text, page.colWidth);
    }
    part += c < page.columns ? Vertical : page.outer;
  }
}

// Writes the text lines of a filled day; the print form has the label
// between WeekBold_a and BoldOff_a.
void WriteBand(const Page& page, const Day& day, const DayAryPtr& entries) {
  const RunSpec& spec = page.spec;
  std::string plain, print, text;
  for (int p = 1; p <= page.lines; ++p) {
    const std::string label = Label(page, p, day.number);
    text.assign(1, Vertical);
    AppendTextPart(text, page, day, p, entries);
    plain.assign(page.indent);
    plain += page.outer;
    print.assign(plain);
    plain += label;
    print += spec.WeekBold_a;
    print += label;
    print += spec.BoldOff_a;
    plain += text;
    print += text;
    writer::WriteOutput(page.spec, page.files, plain, print, true);
  }
}

}  // namespace

void DrawWeekly(const RunSpec& spec, const walk::Page& days, const geometry::Page& sizes,
                IndentAry& indents, CalendarFiles& files, OverflowSink& overflow,
                const daybox::ReadBox& read) {
  geometry::CheckGeometry(spec, PageKind::Weekly, sizes);
  dates::CheckWeek(spec);
  failure::Require(days.kind == PageKind::Weekly &&
                   days.days.size() == static_cast<size_t>(spec.DaysPerWeek_i));
  Page page{spec, indents, files, read, days};
  page.width = sizes.boxWidth - 1;
  page.lines = geometry::TextLines(PageKind::Weekly, sizes);
  page.boxLines = sizes.boxLines;
  page.columns = spec.ColsPerDay_i;
  page.colWidth = page.width / page.columns;
  page.indent = std::string(sizes.margin, ' ');
  page.outer = spec.Border_r == BorderLine::Single ? Vertical : DoubleVertical;
  // The day's lines are kept from page to page with the room they took.
  static DayAryPtr entries;
  const int needed = page.lines * page.columns + 1;
  if (static_cast<int>(entries.size()) < needed) entries.resize(needed);
  daybox::DropWideIndents(spec.DataTables_i, page.colWidth, indents);
  const Border& border = spec.Border_r == BorderLine::Single ? SingleBorder : DoubleBorder;

  writer::WriteTitles(spec, files, page.indent, days.title,
                      static_cast<int16_t>(sizes.topLines - geometry::WeekTitleLines), sizes);
  WriteRule(page, border.top, false, !Cell(page, 1).Shade);
  for (int16_t j = 1; j <= spec.DaysPerWeek_i; ++j) {
    Day day = FillDay(page, j, entries, overflow);
    WriteBand(page, day, entries);
    if (j < spec.DaysPerWeek_i) {
      WriteRule(page, border.between, !Cell(page, j).Shade, !Cell(page, j + 1).Shade);
    } else {
      WriteRule(page, border.bottom, !Cell(page, j).Shade, false);
    }
  }
  writer::WriteBlankLines(spec, files, sizes.bottomMargin, sizes);
}

}  // namespace weekly
