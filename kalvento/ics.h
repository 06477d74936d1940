// The iCalendar file (RFC 5545) of a run: one all-day event for every
// entry and every holiday on the days the run shows, made page by page as
// the pages arrive (walk.h, pagebytes.h), so that memory does not grow
// with the run. Text goes
// from code page 437 to UTF-8, escaped and folded as the RFC says, every
// line ended by CR LF.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "kalvento/pagebytes.h"

namespace ics {

// A TEXT value of the code-page-437 `text`: UTF-8, with "\", ";" and ","
// escaped by a backslash and each line break (LF, CR LF or a lone CR) as
// "\n"; the other control characters (00h to 1Fh but the tab) dropped.
std::string Text(std::string_view text);
// Appends to `out` the content line of property `name` (ASCII) with the
// TEXT value of `text`, folded into lines of at most 75 octets (the
// continuations start with a blank), never inside a UTF-8 character, each
// ended by CR LF.
void ContentLine(std::string_view name, std::string_view text, std::string& out);
// `seconds` since 1970 in UTC as an iCalendar UTC time, such as
// "20270101T120000Z".
std::string UtcTime(int64_t seconds);
// The time the events are stamped with: `sourceDateEpoch` (the
// SOURCE_DATE_EPOCH of the environment, may be null) when it is a decimal
// count of seconds, else `now`.
int64_t StampTime(const char* sourceDateEpoch, int64_t now);

// How one iCalendar file is made: the calendar's head (PRODID naming
// `version`, NAME and X-WR-CALNAME the title), the events of each page
// (DTSTAMP `stamp`), the end.
// An event's SUMMARY is the first line of its text that is not blank, else
// its category (the table's name, or "Holiday"); its DESCRIPTION the whole
// text when that has line breaks; the blanks that end lines dropped. Its
// UID holds its date, its data table (in lower case; "holiday" for a
// holiday), a digest of its text and, for an entry, its place among the
// entries of that table with that text on that day (1 = first): the same
// for the same record on the same date in every run, unique in the file.
pagebytes::Format Format(std::string version, int64_t stamp);

}  // namespace ics
