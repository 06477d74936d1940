// The calendar file writer: the one door through which every calendar line
// leaves, and the title block at the top of every page.
#pragma once

#include <cstdint>
#include <string>

#include "kalvento/geometry.h"
#include "kalvento/runspec.h"

namespace writer {

// Writes `plain` to the Calendar_f and `print` to the CalendarP_f of
// `files`, and to their Calendar2_f, when it is open, the print form for a port destination, the
// plain form for a file (the Dest_r of `spec`); the plain form cut to 255 characters, the
// print form whole, each ended by CR LF when `endLine`. Calendar_f and
// CalendarP_f must be open.
void WriteOutput(const RunSpec& spec, CalendarFiles& files, const std::string& plain,
                 const std::string& print, bool endLine);

// Writes the title block of `page` to `files`: its top margin of blank lines, Title_a,
// a blank line, `caption`, and `extra` blank lines, centred over its
// printChars. `margin` is the renderer's indent of frame lines. Reads
// LeftMargin, TitleChars_i and the bold and expand codes of `spec`. A title or caption
// line longer than MaxLineChars loses its trailing blanks at the cut; one
// that would lose more is refused (201) before the page's first line.
void WriteTitles(const RunSpec& spec, CalendarFiles& files, const std::string& margin,
                 const std::string& caption, int16_t extra, const geometry::Page& page);

// Writes `count` blank lines of `page` to `files` (none when count <= 0): plain form
// LeftMargin + printChars blanks, print form empty.
void WriteBlankLines(const RunSpec& spec, CalendarFiles& files, int count,
                     const geometry::Page& page);

}  // namespace writer
