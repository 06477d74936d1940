#include "kalvento/daybox.h"

#include <algorithm>

#include "base/failure.h"
#include "units/format.h"
#include "units/pagekit.h"

namespace daybox {

void PlaceHoliday(const RunSpec& spec, const walk::Day& day, int16_t width, int16_t lines,
                  DayAryPtr& entries, int16_t& line, std::string_view& previous,
                  OverflowSink& overflow) {
  if (!day.holiday) return;
  const std::string& name = *day.holiday;
  if (!name.empty()) {
    wordwrap::WordWrap(spec, day.cell.Date, EntryKind::Holiday, width, lines, previous, name,
                       entries, line, "", overflow);
  } else {
    // The room of an empty text and its blank line.
    line = static_cast<int16_t>(line + (spec.BlankLine_l ? 2 : 1));
  }
  previous = name;
}

void PlaceData(const RunSpec& spec, const IndentAry& indents, const walk::Day& day, int16_t width,
               int16_t lines, DayAryPtr& entries, int16_t& line, std::string_view& previous,
               OverflowSink& overflow, int16_t columnLines) {
  for (const walk::Entry& e : day.entries) {
    wordwrap::WordWrap(spec, day.cell.Date, EntryKind::Data, width, lines, previous, e.text,
                       entries, line, indents[static_cast<size_t>(e.table)], overflow);
    // An empty entry is not shown and moves nothing: the previous text stays.
    if (!e.text.empty()) previous = e.text;
    // The blank line after an entry that filled a column would stand at
    // the top of the next one; after the day's last line it is kept, so
    // that the next entry finds the day full.
    if (spec.BlankLine_l && columnLines > 0 && line > columnLines && line % columnLines == 2 &&
        line != lines + 2) {
      line--;
    }
  }
}

void DropWideIndents(int32_t tables, int width, IndentAry& indents) {
  for (int t = 1; t <= tables && t <= MaxTables; ++t) {
    if (static_cast<int>(indents[t].size()) > width - 3) indents[t].clear();
  }
}

void FillDayBox(const RunSpec& spec, const IndentAry& indents, const walk::Day& day, int16_t width,
                int16_t lines, DayAryPtr& entries, TextAryPtr& rowLines, OverflowSink& overflow) {
  const int rows = std::max<int>(lines, 0);
  failure::Require(static_cast<int>(entries.size()) > rows &&
                   static_cast<int>(rowLines.size()) > rows);
  const CellRec& box = day.cell;
  // Cleared, not replaced, so that the lines keep their room from box to box.
  for (int i = 1; i <= rows; ++i) {
    entries[i].text.clear();
    entries[i].status = LineStatus::Free;
  }
  std::string_view previous;
  int16_t line = 1;
  if (spec.Holiday_l) PlaceHoliday(spec, day, width, lines, entries, line, previous, overflow);

  const int16_t start = line;
  if (box.Active) PlaceData(spec, indents, day, width, lines, entries, line, previous, overflow);
  // Only the holiday took room: its blank line is not kept, and the lines
  // under it get the box's fill.
  const bool holidayOnly = spec.Holiday_l && line == start && line > 1;
  if (holidayOnly && spec.BlankLine_l) line--;
  char fill = ' ';
  int shownBelow = rows + 1;  // lines above this one show their text
  if (!box.Active) {
    shownBelow = line;
    if (box.Shade) fill = pagekit::Shade;
  } else if (holidayOnly) {
    shownBelow = line;
    fill = pagekit::Shade;
  }
  for (int i = 1; i <= rows; ++i) {
    const std::string& text = entries[i].text;
    if (i < shownBelow && !text.empty()) format::AppendAligned(rowLines[i], format::Align::Left, text, width, "", false);
    else rowLines[i].append(static_cast<std::size_t>(std::max<int>(width, 0)), fill);
  }
}

}  // namespace daybox
