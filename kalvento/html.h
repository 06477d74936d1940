// The HTML calendar: the run's pages as one self-contained web page, UTF-8,
// inline styles, no script and nothing from outside the file. Each page of
// the run is a table of week rows led by their ISO 8601 week numbers, each
// shown day a cell holding its label, its holiday and every entry whole,
// each data table's entries in a colour of their own. The page prints one
// calendar page to a sheet, on the paper the PDF target would use.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "kalvento/pagebytes.h"
#include "pdf/pdf.h"
#include "units/daterec.h"

namespace html {

// The sheet the page prints on, in points; landscape when wider than high.
struct Sheet {
  double width = 595.2756, height = 841.8898;
};

// The sheet of the PDF target for a calendar of `setup`'s page length and
// width: the system's paper, turned where the text page fits it better.
Sheet SheetFor(const pdf::PageSetup& setup);

// The ISO 8601 week number (1..53) of `date`.
int IsoWeek(const DateRec& date);
// The ISO 8601 week of a week row whose first box is `date`'s calendar
// week (rows start on weekday `firstDow`, 1 = Sunday): the week of the
// Thursday among the seven days from the row's start, which holds most of
// them.
int RowWeek(const DateRec& date, int firstDow);

// Appends code-page-437 `text` as UTF-8 HTML text: every byte as the glyph
// the PC shows for it, a line feed (a carriage return before it dropped)
// kept as a line feed, and &, <, > and " as character references.
void AppendText(std::string& out, std::string_view text);

// The background colours of the entries of data tables 1..5 ([0]) and of
// holidays ([5]), and the colour of all text, as "#rrggbb".
inline constexpr const char* Backgrounds[6] = {"#dbeafe", "#fef3c7", "#dcfce7",
                                               "#fce7f3", "#ede9fe", "#fee2e2"};
inline constexpr const char* TextColour = "#111111";

// How the page is made: the head, title and legend when the run begins, a
// table a page as each arrives (nothing of it kept after), and the end of
// the document when the run ends.
pagebytes::Format Format(Sheet sheet);

}  // namespace html
